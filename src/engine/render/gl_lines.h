#pragma once
// Thin lines in the world for the debug overlay: a list built on the CPU each frame, drawn in
// one call on top of the shapes (depth-tested, so walls hide what is behind them).
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ih {

struct LineList {
    struct Vertex {
        Vec3 p;
        Color c;
    };
    std::vector<Vertex> vertices;  // pairs
    void Clear() { vertices.clear(); }
    size_t lineCount() const { return vertices.size() / 2; }
    void Add(const Vec3& a, const Vec3& b, const Color& c) {
        vertices.push_back({a, c});
        vertices.push_back({b, c});
    }
    // The twelve edges of a box through a transform (unit box of `size` centred on the origin).
    void AddBox(const glm::mat4& m, const Vec3& size, const Color& c);
    void AddCross(const Vec3& p, float size, const Color& c);
};

class GlLineRenderer {
public:
    GlLineRenderer();
    ~GlLineRenderer();
    GlLineRenderer(const GlLineRenderer&) = delete;
    GlLineRenderer& operator=(const GlLineRenderer&) = delete;
    bool Init(std::string* error);
    void Draw(const glm::mat4& viewProj, const LineList& lines);
    int drawCalls() const { return drawCalls_; }

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int uViewProj_ = -1;
    size_t capacity_ = 0;
    int drawCalls_ = 0;
};

}  // namespace ih

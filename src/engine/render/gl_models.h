#pragma once
// The OpenGL pass for models: each model's vertices uploaded once; every copy of one model in
// one instanced draw, its node matrices read from a buffer texture by instance and node, so
// the draw calls grow with the kinds of model, not the objects. Lit like the shapes.
#include <string>
#include <vector>

#include "engine/render/gl_scene.h"
#include "engine/render/model_library.h"

namespace ih {

// Needs a current OpenGL 3.3 core context from Init to the destructor.
class GlModelRenderer {
public:
    GlModelRenderer();
    ~GlModelRenderer();
    GlModelRenderer(const GlModelRenderer&) = delete;
    GlModelRenderer& operator=(const GlModelRenderer&) = delete;

    bool Init(std::string* error);
    // Draws over what is there (after the shapes' clear), culled to the view.
    void Draw(const SceneView& v, const ModelLibrary& lib, const ModelList& models);
    int drawCalls() const { return drawCalls_; }
    int drawnModels() const { return drawn_; }

private:
    struct Gl;
    Gl* gl_ = nullptr;
    std::vector<float> nodes_, instances_;
    int drawCalls_ = 0, drawn_ = 0;
};

}  // namespace ih

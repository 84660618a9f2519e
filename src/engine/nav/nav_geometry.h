#pragma once
// Input of a navigation bake: a triangle soup where each triangle is walkable (ground, roads,
// roofs; subject to the slope limit) or an obstacle (solid, never walkable). Front faces wind
// counter-clockwise: cross(b - a, c - a) is the outward normal.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace ih {

class NavGeometry {
public:
    // A solid's inside is blocked column by column between its lowest and highest surface,
    // so closed meshes leave no walkable floor inside them. A walkable solid keeps its top.
    struct Solid {
        uint32_t firstTriangle = 0;
        uint32_t triangleCount = 0;
        bool walkable = false;
    };

    // An oriented box. Walkable boxes have a walkable top (a roof or a platform).
    void AddBox(const glm::vec3& centre, const glm::vec3& halfExtents,
                const glm::quat& rotation = glm::quat(1, 0, 0, 0), bool walkable = false);

    // Indexed triangles (3 indices each). False, and nothing added, when an index is out of
    // range, the index count is not a multiple of 3 or a vertex is not finite. `solid`: the
    // mesh is closed and its inside is blocked (see Solid).
    bool AddTriangles(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices,
                      bool walkable, bool solid = false);

    void Clear();

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // One per triangle: 1 walkable, 0 obstacle.
    const std::vector<uint8_t>& Walkable() const { return walkable_; }
    const std::vector<Solid>& Solids() const { return solids_; }
    size_t triangleCount() const { return walkable_.size(); }
    bool HasWalkable() const;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<uint8_t> walkable_;
    std::vector<Solid> solids_;
};

}  // namespace ih

/*
 * Collects triangles for a bake into flat arrays that grow together. AddBox turns an oriented box
 * into 12 triangles and hands them to AddTriangles, which checks the whole input before it
 * appends. Solids refer to their triangles by number, so the arrays are filled and cleared as one.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <cmath>

namespace ih {
namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void NavGeometry::AddBox(const glm::vec3& centre, const glm::vec3& halfExtents,
                         const glm::quat& rotation, bool walkable) {
    const glm::quat q = glm::normalize(rotation);
    // A negative extent would mirror the box and turn its faces inward.
    const glm::vec3 h = glm::abs(halfExtents);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number pick the +x, +y and +z side: corner 5 is (+x, -y,
        // +z).
        const glm::vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corners[i] = centre + q * local;
    }
    // Each face as a quad of corner bits, wound so that its normal points outward.
    static constexpr uint32_t kFaces[6][4] = {
        {0, 4, 6, 2}, {1, 3, 7, 5},  // -x, +x
        {0, 1, 5, 4}, {2, 6, 7, 3},  // -y, +y
        {0, 2, 3, 1}, {4, 5, 7, 6},  // -z, +z
    };
    uint32_t indices[36];
    for (int f = 0; f < 6; ++f) {
        const uint32_t* q4 = kFaces[f];
        const uint32_t tri[6] = {q4[0], q4[1], q4[2], q4[0], q4[2], q4[3]};
        std::copy(tri, tri + 6, indices + f * 6);
    }
    AddTriangles(corners, indices, walkable, true);
}

bool NavGeometry::AddTriangles(std::span<const glm::vec3> vertices,
                               std::span<const uint32_t> indices, bool walkable, bool solid) {
    if (indices.size() % 3 != 0) return false;
    for (const glm::vec3& v : vertices)
        if (!Finite(v)) return false;
    for (uint32_t i : indices)
        if (i >= vertices.size()) return false;
    // Returning here keeps unused vertices out and records no empty solid.
    if (indices.empty()) return true;

    // Indices are local to the call: for a second box base is 8 and firstTriangle 12, so its index
    // 3 becomes 11.
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    const uint32_t firstTriangle = static_cast<uint32_t>(walkable_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (uint32_t i : indices) indices_.push_back(base + i);
    walkable_.insert(walkable_.end(), indices.size() / 3, walkable ? 1 : 0);
    if (solid)
        solids_.push_back({firstTriangle, static_cast<uint32_t>(indices.size() / 3), walkable});
    return true;
}

void NavGeometry::Clear() {
    vertices_.clear();
    indices_.clear();
    walkable_.clear();
    solids_.clear();
}

bool NavGeometry::HasWalkable() const {
    return std::find(walkable_.begin(), walkable_.end(), 1) != walkable_.end();
}

}  // namespace ih

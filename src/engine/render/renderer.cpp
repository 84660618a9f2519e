#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"

namespace ih {

void Renderer::SetMaterial(Material* m) {
    if (materials.empty())
        materials.emplace_back(m);
    else
        materials.front() = m;
}

Color Renderer::DrawColor() const {
    if (colorOverride) return color;
    if (const Material* m = material()) return m->color;
    return {};
}

Bounds Renderer::bounds() const {
    const glm::mat4 m = entity()->localToWorld();
    const Vec3 center(m[3]);
    const Vec3 s = glm::abs(size);
    // m[col][row]: world extent along row i sums |m[j][i]| times the local half extent j.
    auto boxExtents = [&](const Vec3& half) {
        Vec3 e{0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * half[j];
        return e;
    };
    Vec3 e{0};
    switch (shape) {
        case RenderShape::Sphere: {
            // A transformed sphere is an ellipsoid: its extent along an axis is r times the
            // length of that row of the matrix.
            const float r = std::max({s.x, s.y, s.z}) * 0.5f;
            for (int i = 0; i < 3; ++i)
                e[i] = r * std::sqrt(m[0][i] * m[0][i] + m[1][i] * m[1][i] + m[2][i] * m[2][i]);
            break;
        }
        case RenderShape::Capsule:
        case RenderShape::Cylinder: {
            const float d = std::max(s.x, s.z);
            const float h = shape == RenderShape::Capsule ? std::max(s.y, d) : s.y;
            e = boxExtents(Vec3(d, h, d) * 0.5f);
            break;
        }
        case RenderShape::Plane:
            e = boxExtents(Vec3(s.x, 0, s.z) * 0.5f);
            break;
        case RenderShape::Box:
        case RenderShape::Mesh:
            e = boxExtents(s * 0.5f);
            break;
    }
    return Bounds::FromCenterExtents(center, e);
}

}  // namespace ih

#pragma once
// What a window will draw for an entity: a primitive shape or a named mesh, sized in local
// units, with materials and an optional colour override. Headless it holds state and answers
// world bounds.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace ih {

// Shapes fill a local box of `size` centred on the entity: a box; a sphere of diameter
// max(size); a capsule or cylinder along local Y, height size.y, diameter max(size.x, size.z);
// a plane in local XZ of size.x by size.z; a mesh whose bounds are given as size.
enum class RenderShape : int32_t { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

class Renderer : public Component {
    IH_OBJECT(Renderer, Component)
public:
    static void Describe(TypeBuilder<Renderer>& t) {
        t.Field("shape", &Renderer::shape)
            .Field("size", &Renderer::size)
            .Field("mesh", &Renderer::mesh)
            .Field("materials", &Renderer::materials)
            .Field("color", &Renderer::color)
            .Field("colorOverride", &Renderer::colorOverride);
    }
    RenderShape shape = RenderShape::Box;
    Vec3 size{1};
    std::string mesh;
    std::vector<Ref<Material>> materials;
    Color color;  // drawn instead of the material's colour when colorOverride
    bool colorOverride = false;

    // The first material, or null.
    Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
    // Sets the first material (adds a slot when there is none).
    void SetMaterial(Material* m);
    void SetColor(const Color& c) {
        color = c;
        colorOverride = true;
    }
    // The colour a window draws: the override, else the material's, else white.
    Color DrawColor() const;
    // World-space box around the shape, through the entity's full transform.
    Bounds bounds() const;
    // Enabled and active: a window draws it.
    bool visible() const { return IsActiveAndEnabled(); }
};

}  // namespace ih

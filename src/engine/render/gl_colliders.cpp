// Colliders as shapes, in a default colour by tag and layer.
#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/render/gl_scene.h"

namespace ih {

// The first match wins, so a tag beats the layer colour.
Color DefaultShapeColor(const Entity& e) {
    if (e.CompareTag("Player")) return {0.25f, 0.45f, 0.85f, 1};
    if (e.CompareTag("Enemy")) return {0.8f, 0.25f, 0.2f, 1};
    if (e.CompareTag("Ground") || e.name() == "Ground") return {0.42f, 0.45f, 0.4f, 1};
    // Other layers: a fixed muted palette, so neighbours on different layers differ.
    static const Color kPalette[8] = {
        {0.62f, 0.6f, 0.56f, 1}, {0.55f, 0.62f, 0.68f, 1}, {0.7f, 0.62f, 0.5f, 1}, {0.5f, 0.6f, 0.5f, 1},
        {0.66f, 0.55f, 0.6f, 1}, {0.6f, 0.66f, 0.6f, 1},  {0.52f, 0.52f, 0.6f, 1}, {0.68f, 0.66f, 0.55f, 1},
    };
    // Clamped before the cast, so a negative layer uses entry 0 instead of a huge index. Layers 8
    // apart share a colour: 1 and 9 both use entry 1.
    return kPalette[size_t(std::clamp(e.layer(), 0, 31)) % 8];
}

// Appends to out without clearing it. Triggers, disabled colliders and entities with a visible
// renderer are left out; hidden may be null.
void CollectColliderShapes(World& w, ShapeList& out, const HiddenEntities* hidden) {
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy() || HasVisibleRenderer(*e) || (hidden && hidden->count(e))) continue;
        for (auto& c : e->components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || !col->IsAlive() || !col->enabled() || col->isTrigger) continue;
            ColliderDef d;
            if (!col->MakeDef(e->lossyScale(), d)) continue;
            const Quat rot = e->rotation();
            // MakeDef was given the scale, so the frame holds just rotation and position, with the
            // centre offset turned along with the entity.
            const glm::mat4 frame = glm::translate(glm::mat4(1), e->position() + rot * d.center) * glm::mat4_cast(rot);
            const Color color = DefaultShapeColor(*e);
            switch (d.shape) {
                case ShapeType::Box:
                    // The mesh is 1 wide, so it is scaled by the full size, twice the half
                    // extents.
                    out.Add(ShapeMeshKind::Box, glm::scale(frame, d.halfExtents * 2.f), color);
                    break;
                case ShapeType::Sphere:
                    out.Add(ShapeMeshKind::Sphere, glm::scale(frame, Vec3(d.radius * 2)), color);
                    break;
                case ShapeType::Capsule: {
                    // The height includes both caps, so one below the diameter becomes a sphere.
                    // The stretch is in units of the scaled mesh: radius 0.25 and height 2 give
                    // dia 0.5 and stretch 1.5, which moves each half by 0.75 and makes 0.5 + 1.5 =
                    // 2.
                    const float dia = d.radius * 2, h = std::max(d.height, dia);
                    out.Add(ShapeMeshKind::Capsule, glm::scale(frame, Vec3(dia)), color, (h - dia) * 0.5f / dia);
                    break;
                }
            }
        }
    }
}

}  // namespace ih

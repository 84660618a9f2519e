/*
 * Turns a world's static colliders into triangles for the navigation bake. GatherNavGeometry
 * filters the components of active entities, resolves each collider's shape with the entity's
 * scale, and places it in world space. Boxes are passed on directly, while spheres and capsules
 * share AddCapsule, which builds rings of vertices from top to bottom and stitches them together.
 */
#include "engine/nav/nav_scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"

namespace ih {

namespace {

constexpr int kSegments = 12;  // around the axis
constexpr int kRings = 3;      // per half sphere, pole excluded

// A capsule along local Y (a sphere when halfSegment is 0) as a closed mesh wound outward.
void AddCapsule(NavGeometry& g, const Vec3& centre, const Quat& rotation, float radius,
                float halfSegment, bool walkable) {
    struct Ring {
        float y, r;
    };
    std::vector<Ring> rings;
    // Rings of the upper cap, top to bottom: phi is 30, 60 and 90 degrees from the pole. With
    // radius 1 the first ring lies at height halfSegment + 0.866 with radius 0.5.
    for (int k = 1; k <= kRings; ++k) {
        const float phi = 0.5f * std::numbers::pi_v<float> * float(k) / kRings;
        rings.push_back({halfSegment + radius * std::cos(phi), radius * std::sin(phi)});
    }
    // The lower cap mirrors the upper in reverse order, so rings keep descending. A capsule gets 6
    // rings and a sphere 5.
    for (int k = kRings; k >= 1; --k) {
        if (k == kRings && halfSegment == 0.0f) continue;  // one equator for a sphere
        const float phi = 0.5f * std::numbers::pi_v<float> * float(k) / kRings;
        rings.push_back({-halfSegment - radius * std::cos(phi), radius * std::sin(phi)});
    }
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    auto put = [&](const Vec3& local) {
        v.push_back(centre + rotation * local);
        return uint32_t(v.size() - 1);
    };
    const uint32_t top = put({0, halfSegment + radius, 0});
    std::vector<uint32_t> firsts;
    for (const Ring& ring : rings) {
        firsts.push_back(uint32_t(v.size()));
        for (int j = 0; j < kSegments; ++j) {
            const float t = 2.0f * std::numbers::pi_v<float> * float(j) / kSegments;
            put({ring.r * std::cos(t), ring.y, ring.r * std::sin(t)});
        }
    }
    const uint32_t bottom = put({0, -halfSegment - radius, 0});
    // The modulo closes the ring: after vertex 11, index 12 comes back to vertex 0.
    auto at = [&](size_t ring, int j) { return firsts[ring] + uint32_t(j % kSegments); };
    for (int j = 0; j < kSegments; ++j) {
        idx.insert(idx.end(), {at(0, j), top, at(0, j + 1)});
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            const uint32_t u0 = at(r, j), u1 = at(r, j + 1), l0 = at(r + 1, j),
                           l1 = at(r + 1, j + 1);
            // Two triangles fill the quad between neighbouring rings. Their vertex order, like
            // that of the pole triangles, makes the faces point outward, so keep it when editing.
            idx.insert(idx.end(), {l0, u0, l1, l1, u0, u1});
        }
        const size_t last = rings.size() - 1;
        idx.insert(idx.end(), {bottom, at(last, j), at(last, j + 1)});
    }
    g.AddTriangles(v, idx, walkable, true);
}

}  // namespace

int GatherNavGeometry(World& world, NavGeometry& out) {
    int taken = 0;
    for (Entity* e : world.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& comp : e->components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            // attachedRigidbody excludes colliders that belong to a body, since these can move
            // after the bake.
            if (!c || !c->IsActiveAndEnabled() || c->isTrigger || c->attachedRigidbody()) continue;
            ColliderDef d;
            if (!c->MakeDef(e->lossyScale(), d)) continue;
            const Quat r = e->rotation();
            // The centre offset is rotated but not scaled here, so the definition must already
            // include the scale passed to MakeDef.
            const Vec3 centre = e->position() + r * d.center;
            switch (d.shape) {
                case ShapeType::Box:
                    out.AddBox(centre, d.halfExtents, r, c->walkable);
                    break;
                case ShapeType::Sphere:
                    AddCapsule(out, centre, r, d.radius, 0.0f, c->walkable);
                    break;
                case ShapeType::Capsule:
                    // The height includes both caps: height 2 and radius 0.5 leave a half segment
                    // of 0.5. A height of 0.8 would give -0.1, which becomes 0, and the capsule
                    // goes in as a sphere.
                    AddCapsule(out, centre, r, d.radius, std::max(0.0f, d.height * 0.5f - d.radius),
                               c->walkable);
                    break;
            }
            ++taken;
        }
    }
    return taken;
}

}  // namespace ih

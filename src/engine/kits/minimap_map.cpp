/*
 * Projects world positions onto a flat map around the target and gathers what is drawn there.
 * Follow and MapPoint both take their heading from Yaw, so the rig's picture and the blips turn
 * together. Collect runs each entity through MapPoint and keeps those outside the square too,
 * flagged by `inside`.
 */
#include "engine/kits/minimap_map.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/minimap_marker.h"

namespace ih {

float MinimapMap::Yaw() const {
    const Entity* t = target.get();
    return t && rotateWithTarget ? t->eulerAngles().y : 0.0f;
}

void MinimapMap::Follow() {
    Entity* t = target.get();
    if (!t) return;
    entity()->SetPositionAndRotation(t->position() + Vec3(0, height, 0),
                                     EulerToQuat({90, Yaw(), 0}));
}

Vec2 MinimapMap::MapPoint(const Vec3& world) const {
    const Entity* t = target.get();
    const Vec3 centre = t ? t->position() : entity()->position();
    const Vec3 d = world - centre;
    // Map axes: "up" is the target's heading when the map turns with it.
    const float yaw = glm::radians(Yaw());
    const Vec3 fwd{std::sin(yaw), 0, std::cos(yaw)};
    // With yaw 90, fwd is (1, 0, 0) and right is (0, 0, -1), so 25 units along +X at range 50
    // gives (0, 0.5).
    const Vec3 right{std::cos(yaw), 0, -std::sin(yaw)};
    const float r = range > 0 ? range : 1;
    return {glm::dot(d, right) / r, glm::dot(d, fwd) / r};
}

void MinimapMap::Collect(std::vector<MapBlip>& out) const {
    out.clear();
    auto add = [&](Entity* e, MinimapMarker* m, bool player) {
        MapBlip b;
        b.point = MapPoint(e->position());
        b.inside = std::abs(b.point.x) <= 1 && std::abs(b.point.y) <= 1;
        b.player = player;
        b.entity = e;
        b.marker = m;
        out.push_back(b);
    };
    if (Entity* p = playerMarker.get(); p && p->activeInHierarchy()) add(p, nullptr, true);
    for (MinimapMarker* m : world().FindObjectsOfType<MinimapMarker>())
        if (m->visible()) add(m->entity(), m, false);
}

}  // namespace ih

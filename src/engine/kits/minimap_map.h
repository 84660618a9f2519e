#pragma once
// The minimap: a top-down view that follows its target. Each frame its entity (the map's
// camera rig) moves to `height` above the target, looking straight down, turned with the
// target's heading when rotateWithTarget is set. A map point is where a world position falls
// on the map: (0, 0) at the centre, ±1 at `range` units from the target along the map's axes.
// The player marker is drawn at the target; item markers wherever their entities are.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class MinimapMarker;

struct MapBlip {
    Vec2 point{0};                    // map point
    bool inside = false;              // within the map's square
    bool player = false;              // the player marker
    Entity* entity = nullptr;         // valid during the call's caller frame only
    MinimapMarker* marker = nullptr;  // null for the player marker
};

class MinimapMap : public Component {
    IH_OBJECT(MinimapMap, Component)
public:
    static void Describe(TypeBuilder<MinimapMap>& t) {
        t.Field("target", &MinimapMap::target)
            .Field("playerMarker", &MinimapMap::playerMarker)
            .Field("height", &MinimapMap::height)
            .Field("range", &MinimapMap::range)
            .Field("rotateWithTarget", &MinimapMap::rotateWithTarget)
            .Op("SetTarget", &MinimapMap::SetTarget);
    }
    Ref<Entity> target;        // the follow target
    Ref<Entity> playerMarker;  // the player's marker object (the game parents it to the form)
    float height = 60;
    float range = 50;
    bool rotateWithTarget = true;

    void SetTarget(Entity* e) { target = e; }
    // Follows the target now (also done every frame).
    void Follow();
    Vec2 MapPoint(const Vec3& world) const;
    // The player marker, then every visible item marker of the world. `out` is cleared first.
    // Meant for drawing, not for every frame of play: it walks the world's entities.
    void Collect(std::vector<MapBlip>& out) const;

    void OnFrame() override { Follow(); }

private:
    float Yaw() const;
};

}  // namespace ih

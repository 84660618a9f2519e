#pragma once
// A level-building aid: marker cubes dropped where the designer points (a ray from the main
// camera through a screen point onto the colliders), kept in order and written as a content
// template of one route: a WayPointsList over Waypoint markers.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class CreatingWayPointSystem : public ih::Component {
    IH_OBJECT(CreatingWayPointSystem, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CreatingWayPointSystem>& t);

    void OnStart() override {}
    void F() {}
    // While the primary pointer button is held: a marker where the pointer points.
    void CreateWayPoints();
    // "Here" in the log; a cube at the point the ray through `screenPoint` hits, or null when
    // it hits nothing (no camera, open sky).
    ih::Entity* DropAt(const ih::Vec2& screenPoint);

    // Every point a marker was dropped at, in order (kept across scene loads with the tool).
    const std::vector<ih::Vec3>& points() const { return points_; }
    // The template file: {"entities": [a route named `name` with the markers as children]}.
    std::string RouteJson(const std::string& name) const;

private:
    std::vector<ih::Vec3> points_;
};

}  // namespace ironhawk

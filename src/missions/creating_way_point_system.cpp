/*
 * Turns pointer clicks into an ordered list of points and writes that list as route JSON. A click
 * becomes a ray from the main camera; its hit point gets a visible cube and is appended to
 * points_. RouteJson reads only points_, so the cubes are feedback and the order of the drops is
 * the order of the route.
 */
#include "missions/creating_way_point_system.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/scene_queries.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

void CreatingWayPointSystem::Describe(ih::TypeBuilder<CreatingWayPointSystem>& t) {
    t.Op("F", &CreatingWayPointSystem::F).Op("CreateWayPoints", &CreatingWayPointSystem::CreateWayPoints);
}

void CreatingWayPointSystem::CreateWayPoints() {
    const ih::Input* in = world().GetSystem<ih::Input>();
    // Each call made while the button is down drops another marker; nothing here waits for a
    // release.
    if (in && in->GetPointerButton(0)) DropAt(in->pointerPosition());
}

ih::Entity* CreatingWayPointSystem::DropAt(const ih::Vec2& screenPoint) {
    ih::Camera* cam = ih::Camera::Main(world());
    if (!cam) return nullptr;
    const ih::Ray ray = cam->ScreenPointToRay(screenPoint);
    // Logged before the ray is cast, so it also appears when the ray then hits nothing.
    ih::log::Info("Here");
    // The ray ends at the camera's far plane, so a surface beyond the drawn range gets no marker.
    const auto hit = ih::Raycast(world(), ray.origin, ray.direction, cam->farClipPlane);
    if (!hit) return nullptr;
    ih::Entity* cube = world().CreateEntity("Cube");
    cube->SetPosition(hit->point);
    cube->AddComponent<ih::Renderer>()->SetColor(ih::Color{1, 0.8f, 0.1f, 1});
    // The point is stored by value: moving or destroying the cube later does not change the route.
    points_.push_back(hit->point);
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "waypoint.drop",
                       {{"n", points_.size()}, {"pos", {hit->point.x, hit->point.y, hit->point.z}}});
    return cube;
}

// Positions rounded to centimetres: a designer's click is no more precise than that.
static double Cm(float v) { return std::round(double(v) * 100) / 100; }

std::string CreatingWayPointSystem::RouteJson(const std::string& name) const {
    using json = nlohmann::ordered_json;
    // Made arrays explicitly, so that with no points they are written as [] and not as null.
    json ids = json::array(), children = json::array();
    for (size_t i = 0; i < points_.size(); ++i) {
        // The same id goes into the waypoint list and onto the child, which ties the two together.
        // A route named "r" with two points lists r.wp0 and r.wp1, with children named P0 and P1;
        // an x of 12.3456 is written as 12.35.
        const std::string id = name + ".wp" + std::to_string(i);
        ids.push_back(id);
        children.push_back({{"id", id},
                            {"name", "P" + std::to_string(i)},
                            {"position", {Cm(points_[i].x), Cm(points_[i].y), Cm(points_[i].z)}},
                            {"components",
                             {{{"type", "Renderer"}, {"size", {0.4, 0.4, 0.4}}}, {{"type", "Waypoint"}}}}});
    }
    json route = {{"name", name},
                  {"components", {{{"type", "WayPointsList"}, {"waypoints", ids}}}},
                  {"children", children}};
    return json{{"entities", {route}}}.dump(2) + "\n";
}

}  // namespace ironhawk

/*
 * Takes a periodic snapshot of walkers and AI cars, compares it with the previous one and traces
 * the totals. Start schedules the repeated count; each count finds the objects afresh, measures
 * them against the positions kept in last_, and then replaces those positions. The comparison
 * therefore has to finish before last_ is rebuilt.
 */
#include "missions/city_census.h"

#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/world.h"
#include "engine/kits/car_ai.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/runtime/trace.h"
#include "missions/city_walker.h"

namespace ironhawk {

namespace {
// How far from the mesh a car may stand and still count as on it.
constexpr float kCarOffMesh = 3.0f;  // m
}  // namespace

void CityCensus::OnStart() {
    // The first count comes one full period after the start. A period of zero or less switches the
    // census off.
    if (period > 0) InvokeRepeating("Count", period, period);
}

void CityCensus::Count() {
    const std::vector<CityWalker*> walkers = world().FindObjectsOfType<CityWalker>();
    const std::vector<ih::AiCarController*> cars = world().FindObjectsOfType<ih::AiCarController>();
    // Looks the object up in the last snapshot and asks for more than 1 unit in a straight line:
    // one that went round a block and came back to its old spot counts as not moved.
    auto movedSince = [&](ih::Entity* e) {
        for (const Seen& s : last_)
            if (s.who.get() == e) return glm::distance(s.at, e->position()) > 1.0f;
        // So the first count reports every walker and car as moved.
        return true;  // new since the last count
    };
    int walkersMoved = 0, offMesh = 0, carsMoved = 0, walkerArrivals = 0, carArrivals = 0;
    float closest = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < walkers.size(); ++i) {
        ih::Entity* e = walkers[i]->entity();
        walkersMoved += movedSince(e);
        // Adds up the running counters of the walkers found now, so the figure is a total and not
        // the arrivals since the last count.
        walkerArrivals += walkers[i]->arrivals;
        if (const ih::NavMeshAgent* a = e->GetComponent<ih::NavMeshAgent>(); !a || !a->isOnNavMesh()) ++offMesh;
        // Starting at i + 1 measures each pair once and never an object against itself: four
        // walkers give six distances.
        for (size_t j = i + 1; j < walkers.size(); ++j)
            closest = std::min(closest, glm::distance(e->position(), walkers[j]->entity()->position()));
    }
    int carsOffMesh = 0;
    float closestCars = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < cars.size(); ++i) {
        ih::Entity* e = cars[i]->entity();
        carsMoved += movedSince(e);
        carArrivals += cars[i]->arrivals();
        // A car stands on its wheels beside the mesh, which keeps clear of walls by the
        // agents' radius: off it is farther than that.
        if (!ih::NavMesh::SamplePosition(world(), e->position(), kCarOffMesh)) ++carsOffMesh;
        for (size_t j = i + 1; j < cars.size(); ++j)
            closestCars = std::min(closestCars, glm::distance(e->position(), cars[j]->entity()->position()));
    }
    // Cleared only now, after both loops have used it; the rebuilt list also drops objects that
    // are gone.
    last_.clear();
    for (CityWalker* w : walkers) last_.push_back({w->entity(), w->entity()->position()});
    for (ih::AiCarController* c : cars) last_.push_back({c->entity(), c->entity()->position()});
    // Only the report depends on tracing; the snapshot above is renewed either way. With fewer
    // than two objects the closest distance is still infinity, so an empty JSON value is written
    // in its place.
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "city.census",
                       {{"walkers", walkers.size()},
                        {"walkersMoved", walkersMoved},
                        {"walkersOffMesh", offMesh},
                        {"walkerArrivals", walkerArrivals},
                        {"closestWalkers", walkers.size() > 1 ? ih::ojson(closest) : ih::ojson()},
                        {"cars", cars.size()},
                        {"carsMoved", carsMoved},
                        {"carsOffMesh", carsOffMesh},
                        {"closestCars", cars.size() > 1 ? ih::ojson(closestCars) : ih::ojson()},
                        {"carArrivals", carArrivals}});
}

}  // namespace ironhawk

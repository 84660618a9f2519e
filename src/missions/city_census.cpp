#include "missions/city_census.h"

#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/world.h"
#include "engine/kits/car_ai.h"
#include "engine/nav/nav_agent.h"
#include "engine/runtime/trace.h"
#include "missions/city_walker.h"

namespace ironhawk {

void CityCensus::OnStart() {
    if (period > 0) InvokeRepeating("Count", period, period);
}

void CityCensus::Count() {
    const std::vector<CityWalker*> walkers = world().FindObjectsOfType<CityWalker>();
    const std::vector<ih::AiCarController*> cars = world().FindObjectsOfType<ih::AiCarController>();
    auto movedSince = [&](ih::Entity* e) {
        for (const Seen& s : last_)
            if (s.who.get() == e) return glm::distance(s.at, e->position()) > 1.0f;
        return true;  // new since the last count
    };
    int walkersMoved = 0, offMesh = 0, carsMoved = 0, walkerArrivals = 0, carArrivals = 0;
    float closest = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < walkers.size(); ++i) {
        ih::Entity* e = walkers[i]->entity();
        walkersMoved += movedSince(e);
        walkerArrivals += walkers[i]->arrivals;
        if (const ih::NavMeshAgent* a = e->GetComponent<ih::NavMeshAgent>(); !a || !a->isOnNavMesh()) ++offMesh;
        for (size_t j = i + 1; j < walkers.size(); ++j)
            closest = std::min(closest, glm::distance(e->position(), walkers[j]->entity()->position()));
    }
    for (ih::AiCarController* c : cars) {
        carsMoved += movedSince(c->entity());
        carArrivals += c->arrivals();
    }
    last_.clear();
    for (CityWalker* w : walkers) last_.push_back({w->entity(), w->entity()->position()});
    for (ih::AiCarController* c : cars) last_.push_back({c->entity(), c->entity()->position()});
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "city.census",
                       {{"walkers", walkers.size()},
                        {"walkersMoved", walkersMoved},
                        {"walkersOffMesh", offMesh},
                        {"walkerArrivals", walkerArrivals},
                        {"closestWalkers", walkers.size() > 1 ? ih::ojson(closest) : ih::ojson()},
                        {"cars", cars.size()},
                        {"carsMoved", carsMoved},
                        {"carArrivals", carArrivals}});
}

}  // namespace ironhawk

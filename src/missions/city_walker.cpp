#include "missions/city_walker.h"

#include "engine/core/entity.h"
#include "enemies/civilian_ai_controller.h"

namespace ironhawk {

namespace {

// The type's description answers without a cast over every component each frame.
const CivilianAiController* FindCivilian(const ih::Entity& e) {
    for (const auto& c : e.components())
        if (c->Type().IsA(CivilianAiController::StaticType()) && c->IsAlive())
            return static_cast<const CivilianAiController*>(c.get());
    return nullptr;
}

}  // namespace

void CityWalker::Describe(ih::TypeBuilder<CityWalker>& t) {
    t.Field("route", &CityWalker::route)
        .Field("nextPoint", &CityWalker::nextPoint)
        .Field("arriveDistance", &CityWalker::arriveDistance);
}

void CityWalker::OnStart() {
    agent_ = GetComponent<ih::NavMeshAgent>();
    WalkToNext();
}

bool CityWalker::WalkToNext() {
    if (!agent_ || !route || route->waypoints.empty()) return false;
    const int32_t n = int32_t(route->waypoints.size());
    if (nextPoint < 0 || nextPoint >= n) nextPoint = 0;
    // A missing marker is stepped over; a route of missing markers leaves the walker standing.
    for (int32_t tries = 0; tries < n; ++tries) {
        const ih::Ref<ih::Entity>& p = route->waypoints[size_t(nextPoint)];
        nextPoint = (nextPoint + 1) % n;
        if (p && agent_->SetDestination(p->position())) return true;
    }
    return false;
}

void CityWalker::OnFrame() {
    if (halted_ || !agent_) return;
    if (const CivilianAiController* c = FindCivilian(*entity()); c && c->su) {
        agent_->SetStopped(true);
        halted_ = true;
        return;
    }
    // A walker with nowhere reachable to go stands for good rather than asking every frame.
    if (!agent_->destination()) {
        halted_ = !WalkToNext();
        return;
    }
    if (!agent_->pathPending() && agent_->remainingDistance() <= arriveDistance) {
        ++arrivals;
        halted_ = !WalkToNext();
    }
}

}  // namespace ironhawk

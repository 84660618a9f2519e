/*
 * Passes an agent's orders to the crowd of its world's navigation system and reads the crowd's
 * answers back. A set system_ means registered, a set id_ means the agent also has a place in the
 * crowd. Methods that test id_ alone go on to use system_, so id_ must never outlive it.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_system.h"

namespace ih {

void NavMeshAgent::OnEnable() {
    if (NavSystem* s = NavSystem::Of(world())) s->Enter(this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Leave(this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!IsFinite(target)) {
        log::Warning("{}: destination is not finite; the agent stands", DescribeObject(this));
        // A non-finite target drops the current path too, while the early refusals below leave the
        // agent as it was.
        ResetPath();
        return false;
    }
    if (!system_) {
        log::Warning("{}: destination ignored: the agent is {}", DescribeObject(this),
                     IsActiveAndEnabled() ? "in a world without navigation" : "inactive");
        return false;
    }
    if (!system_->mesh()) return false;  // no mesh in the scene: warned when it was made
    if (!id_) {
        log::Warning("{}: not on the navigation mesh; the agent stands", DescribeObject(this));
        return false;
    }
    return system_->crowd()->SetDestination(id_, target);  // warns when nothing is reachable
}

std::optional<Vec3> NavMeshAgent::destination() const {
    if (!id_) return std::nullopt;
    return system_->crowd()->Destination(id_);
}

void NavMeshAgent::ResetPath() {
    if (id_) system_->crowd()->ClearDestination(id_);
}

void NavMeshAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
    if (id_) system_->crowd()->SetHalted(id_, stopped);
}

float NavMeshAgent::remainingDistance() const {
    if (!id_) return 0.0f;
    NavCrowd& crowd = *system_->crowd();
    if (!crowd.Destination(id_)) return 0.0f;
    return crowd.RemainingDistance(id_).value_or(INFINITY);
}

Vec3 NavMeshAgent::velocity() const {
    return id_ ? system_->crowd()->Velocity(id_) : Vec3(0.0f);
}

bool NavMeshAgent::hasPath() const {
    return id_ && system_->crowd()->HasPath(id_);
}

bool NavMeshAgent::pathPending() const {
    return id_ && system_->crowd()->PathPending(id_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!IsFinite(position)) {
        log::Warning("{}: cannot warp to a non-finite position", DescribeObject(this));
        return false;
    }
    if (!system_ || !system_->mesh()) return false;
    Entity* e = entity();
    // Outside the crowd, the entity is moved first so that joining starts from the new place. If
    // joining fails, the entity stays moved although the result is false.
    if (!id_) {
        e->SetPosition(position);
        system_->Join(*this);
        if (!id_) return false;
    } else if (!system_->crowd()->Warp(id_, position - Vec3(0, baseOffset, 0))) {
        return false;
    }
    e->SetPosition(system_->crowd()->Position(id_) + Vec3(0, baseOffset, 0));
    // Recorded after SetPosition, so that this write is not taken for game code moving the entity.
    written_ = e->position();
    version_ = e->transformVersion();
    return true;
}

}  // namespace ih

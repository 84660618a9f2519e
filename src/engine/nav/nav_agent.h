#pragma once
// An agent walking its entity over the world's navigation mesh. Each frame (NavSystem) the
// crowd moves every agent, then each agent sets its entity's position (the mesh point plus
// baseOffset up) and turns it toward its motion at angularSpeed, in game time. Fields may be
// changed at any time; they apply at the next frame.
//
// The entity's Y follows the mesh: baked surfaces sit up to one cell height (0.2 m by
// default) above the colliders they come from; baseOffset shifts the entity from the mesh.
// Moving the entity from game code warps the agent there. An agent whose entity is
// deactivated leaves the crowd and forgets its destination; it rejoins where its entity is.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_crowd.h"

namespace ih {

class NavSystem;

class NavMeshAgent : public Component {
    IH_OBJECT(NavMeshAgent, Component)
public:
    static void Describe(TypeBuilder<NavMeshAgent>& t) {
        t.Field("speed", &NavMeshAgent::speed)
            .Field("acceleration", &NavMeshAgent::acceleration)
            .Field("angularSpeed", &NavMeshAgent::angularSpeed)
            .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .Field("radius", &NavMeshAgent::radius)
            .Field("height", &NavMeshAgent::height)
            .Field("baseOffset", &NavMeshAgent::baseOffset)
            .Field("autoBraking", &NavMeshAgent::autoBraking)
            .Field("updateRotation", &NavMeshAgent::updateRotation)
            .Op("ResetPath", &NavMeshAgent::ResetPath)
            .Op("SetStopped", &NavMeshAgent::SetStopped);
    }
    float speed = 3.5f;           // m/s
    float acceleration = 8.0f;    // m/s²
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.5f;  // read when the agent joins the crowd
    float height = 2.0f;
    float baseOffset = 0.0f;
    bool autoBraking = true;  // the crowd always brakes to stop within stoppingDistance
    bool updateRotation = true;

    // Walks to the reachable mesh point nearest to `target`. False, with a warning, when
    // there is none or the target is not finite: the agent then stands. In a scene without a
    // mesh it is false without a warning (the scene had its one).
    bool SetDestination(const Vec3& target);
    std::optional<Vec3> destination() const;  // the mesh point walked to
    void ResetPath();
    // A stopped agent stands and keeps its destination; un-stopping resumes.
    bool isStopped() const { return stopped_; }
    void SetStopped(bool stopped);
    // 0 without a destination; INFINITY while the path is being searched.
    float remainingDistance() const;
    Vec3 velocity() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const { return bool(id_); }
    NavAgentId id() const { return id_; }  // in NavSystem::crowd()
    // Moves the agent (and its entity) to the mesh point nearest to `position` at once; an
    // agent that could not join the crowd (too far from the mesh) tries again from there.
    bool Warp(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;  // set while registered
    int index_ = -1;
    NavAgentId id_;  // in the crowd
    bool stopped_ = false;
    std::optional<Vec3> wanted_;  // kept across a rebake
    uint32_t version_ = 0;        // entity transform version after our last write
    Vec3 written_{0.0f};          // entity position after our last write
    float appliedSpeed_ = 0, appliedAcceleration_ = 0, appliedStopping_ = 0;
};

}  // namespace ih

#pragma once
// Agents walking on a navigation mesh, steering around each other (obstacle avoidance and
// separation). Handles stay valid until the agent is removed; a stale handle is ignored, one of
// another crowd refused with an error.
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/dense_list.h"
#include "engine/core/handle.h"

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace ih {

class NavMesh;

// Valid in the crowd that gave it out only (core/handle.h).
struct NavAgentTag;
using NavAgentId = Handle<NavAgentTag>;

// Finite numbers only; anything else refuses the agent.
struct NavAgentParams {
    float radius = 0.5f;            // m, > 0 and <= the crowd's maxAgentRadius; default 0.5
    float height = 2.0f;            // m, > 0; default 2
    float speed = 3.5f;             // m/s, >= 0, upper bound; default 3.5
    float acceleration = 8.0f;      // m/s², > 0, bounds every change of velocity; default 8
    float stoppingDistance = 0.0f;  // m, >= 0: arrived within it; default 0
};

struct NavCrowdSettings {
    int maxAgents = 1024;         // 1..65535; default 1024
    float maxAgentRadius = 1.0f;  // m, > 0; default 1
    // Half extents of the box where an agent's start or destination is looked for, m, > 0;
    // default 8 each way.
    glm::vec3 searchExtents{8.0f, 8.0f, 8.0f};
};

class NavCrowd {
public:
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // The mesh must outlive the crowd.
    static std::unique_ptr<NavCrowd> Create(NavMesh& mesh, const NavCrowdSettings& settings,
                                            std::string* error);

    // Placed on the nearest mesh point; no agent (and a warning) when there is none in reach,
    // the parameters are bad or the crowd is full.
    NavAgentId Add(const glm::vec3& position, const NavAgentParams& params);
    void Remove(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int agentCount() const { return int(active_.size()); }

    // Walks to the reachable mesh point nearest to `point` within the search extents. False
    // (with a warning) when there is none: the agent then stands.
    bool SetDestination(NavAgentId id, const glm::vec3& point);
    void ClearDestination(NavAgentId id);
    // A halted agent stands still but keeps its destination; un-halting resumes.
    void SetHalted(NavAgentId id, bool halted);
    void SetSpeed(NavAgentId id, float speed);
    void SetAcceleration(NavAgentId id, float acceleration);
    void SetStoppingDistance(NavAgentId id, float distance);
    // Moves the agent at once to the mesh point nearest to `position`; keeps its destination.
    bool Warp(NavAgentId id, const glm::vec3& position);

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    std::optional<glm::vec3> Destination(NavAgentId id) const;
    bool IsHalted(NavAgentId id) const;
    // A path to the destination is known (it may still be partial while being extended).
    bool HasPath(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    // Within the stopping distance of the destination (the agent is stopping or stopped).
    bool Arrived(NavAgentId id) const;
    // Along the path corners; nothing without a destination or while the path is pending.
    std::optional<float> RemainingDistance(NavAgentId id);

    // Where the player looks on: agents within `radius` of `point` (across the ground) steer
    // with full obstacle avoidance and path smoothing every update; farther ones follow their
    // paths keeping apart from each other (separation) without them, and move once every
    // kFarEvery updates by the time they waited (in turns, a third of them each update), which
    // costs a fraction. Every agent sees the others where they stand. No focus: every agent
    // gets the full treatment at every update.
    void SetFocus(std::optional<glm::vec3> point, float radius);
    bool IsNear(NavAgentId id) const;

    void Update(float dt);

    static constexpr int kFarEvery = 3;

private:
    struct Agent {
        uint16_t generation = 1;
        bool alive = false;
        bool hasDestination = false;
        bool halted = false;
        bool arrived = false;
        float speed = 0, acceleration = 0, stoppingDistance = 0;
        uint32_t destinationRef = 0;
        glm::vec3 destination{0.0f};
        int activeSlot = -1;  // position in active_
        // Far and moving with its turn (index % kFarEvery): last moved when its turn's time
        // was last handed out. A far agent not yet in step moves every update until its turn.
        bool inTurn = false;
        bool moving = false;  // in the update under way
    };

    NavCrowd() = default;
    int Index(NavAgentId id) const;
    void ApplyParams(int index);
    bool Resolve(int index, const glm::vec3& point, glm::vec3* target, uint32_t* ref);
    float LowerBoundRemaining(int index) const;
    std::optional<float> ExactRemaining(int index);
    void UpdateArrival(int index, float dt);
    void ApplyFocus();
    bool IsFar(int index) const;
    // One crowd update moving only the listed agents, the late ones by lateDt; the others
    // stand where they are.
    void Step(const std::vector<int>& moving, const std::vector<int>& late, float dt,
              float lateDt);

    const uint32_t owner_ = NewHandleOwner();
    NavMesh* mesh_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavCrowdSettings settings_;
    std::vector<Agent> agents_;
    DenseList<int> active_{[this](int& i) -> int& { return agents_[size_t(i)].activeSlot; }};
    std::vector<float> corners_;
    std::vector<uint32_t> candidates_;
    std::optional<glm::vec3> focus_;
    float focusRadius_ = 0;
    uint32_t updates_ = 0;
    float turnTime_[kFarEvery] = {};  // time since each turn of far agents last moved
    std::vector<int> moving_, late_, standing_;
    struct LateParams {
        float speed, acceleration, separation;
    };
    std::vector<LateParams> lateParams_;  // the late agents' own, while scaled
};

}  // namespace ih

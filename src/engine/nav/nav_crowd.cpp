/*
 * Runs agents over a navigation mesh with DetourCrowd and adds what that lacks: handles that go
 * stale, destinations limited to reachable ground, stopping distances and cheaper updates far from
 * a focus point. A slot in agents_ and the Detour agent of the same index describe one agent.
 * Orders change the slot and ApplyParams copies the result to Detour. Update sorts agents into
 * near and far, picks those that move now, and Step runs the crowd once for them and then checks
 * arrival.
 */
#include "engine/nav/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"

namespace ih {
namespace {

constexpr float kArriveEpsilon = 0.05f;  // arrival when no stopping distance is set
constexpr float kStallSpeed = 0.1f;
constexpr int kQueryNodes = 2048;
constexpr int kMaxCorners = 512;  // corridors hold at most 256 polygons
constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                       DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                       DT_CROWD_SEPARATION;
// Out of the focus: the same corridor and corners, kept apart by separation alone, looking
// for neighbours and walls over a third of the distance.
constexpr unsigned char kFarFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
// In multiples of the agent's radius: at 0.5 m an agent looks 6 m around when near and 2 m when
// far.
constexpr float kNearQueryRadii = 12.0f, kFarQueryRadii = 4.0f;
// An agent switches back to the near treatment inside the radius and to the far one beyond
// this much more, so one walking along the edge does not flap.
constexpr float kFocusHysteresis = 1.1f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(float v) {
    return std::isfinite(v);
}

// Distance covered while braking from speed v at acceleration a in steps of dt, the way the
// crowd integrates it (velocity first, then position).
float BrakingDistance(float v, float a, float dt) {
    // Sums the speeds left after each whole step. With v 4, a 8 and dt 0.125 the speed falls by 1
    // per step, so n is 4 and the distance is 0.125 * (16 - 10) = 0.75 m, where the continuous
    // formula would give 1 m.
    const float step = a * dt;
    if (!(step > 0.0f)) return std::numeric_limits<float>::infinity();
    const float n = std::floor(v / step);
    return dt * (n * v - step * n * (n + 1.0f) * 0.5f);
}

// Detour hands over the polygons found in batches, so process appends. The constructor empties the
// list, which lets one buffer serve many queries.
class Collect : public dtPolyQuery {
public:
    explicit Collect(std::vector<uint32_t>& out) : out_(out) { out_.clear(); }
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        out_.insert(out_.end(), refs, refs + count);
    }

private:
    std::vector<uint32_t>& out_;
};

}  // namespace

// The mesh is borrowed and not freed here; it has to outlive the crowd. A Create that fails after
// allocating also ends up here.
NavCrowd::~NavCrowd() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

std::unique_ptr<NavCrowd> NavCrowd::Create(NavMesh& mesh, const NavCrowdSettings& settings,
                                           std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    // The comparisons are written negated so that NaN fails them too.
    if (settings.maxAgents < 1 || settings.maxAgents > 0xffff ||
        !(settings.maxAgentRadius > 0.0f) || !Finite(settings.maxAgentRadius) ||
        !Finite(settings.searchExtents) || !(settings.searchExtents.x > 0.0f) ||
        !(settings.searchExtents.y > 0.0f) || !(settings.searchExtents.z > 0.0f))
        return fail("bad crowd settings");

    std::unique_ptr<NavCrowd> c(new NavCrowd());
    c->mesh_ = &mesh;
    c->settings_ = settings;
    c->crowd_ = dtAllocCrowd();
    c->query_ = dtAllocNavMeshQuery();
    c->filter_ = std::make_unique<dtQueryFilter>();
    if (!c->crowd_ || !c->query_ ||
        !c->crowd_->init(settings.maxAgents, settings.maxAgentRadius, mesh.Detour()) ||
        dtStatusFailed(c->query_->init(mesh.Detour(), kQueryNodes)))
        return fail("crowd could not be created");

    // Changes four values of avoidance profile 0 and keeps Detour's defaults for the rest. Add
    // gives this profile to each agent.
    dtObstacleAvoidanceParams avoid = *c->crowd_->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    c->crowd_->setObstacleAvoidanceParams(0, &avoid);

    // Slots are addressed by Detour's agent index, so there must be one for each agent the crowd
    // can hold. The lists filled during an update are reserved to the same size and need not grow
    // there.
    c->agents_.resize(settings.maxAgents);
    c->active_.Reserve(size_t(settings.maxAgents));
    c->moving_.reserve(size_t(settings.maxAgents));
    c->standing_.reserve(size_t(settings.maxAgents));
    c->late_.reserve(size_t(settings.maxAgents));
    c->lateParams_.reserve(size_t(settings.maxAgents));
    c->corners_.resize(kMaxCorners * 3);
    return c;
}

// Turns a handle into a slot index, or -1. A handle from another crowd is logged as an error,
// while a stale one is refused quietly: once slot 3 is removed and reused, its generation has
// moved on and the old handle no longer matches.
int NavCrowd::Index(NavAgentId id) const {
    if (id.IsNull()) return -1;
    if (id.owner != owner_) {
        log::Error("nav: the agent handle {}:{} belongs to another crowd", id.index,
                   id.generation);
        return -1;
    }
    const int index = int(id.index);
    if (index >= int(agents_.size())) return -1;
    const Agent& a = agents_[index];
    return a.alive && a.generation == id.generation ? index : -1;
}

bool NavCrowd::IsValid(NavAgentId id) const {
    // The owner is compared first, so asking about another crowd's handle does not log an error.
    return id.owner == owner_ && Index(id) >= 0;
}

// Must follow a change to halted, arrived, speed or acceleration, or Detour keeps the old limits.
// It starts from the agent's current parameters so that the flags and query range set by
// ApplyFocus survive. A speed limit of 0 makes an agent stand without losing its path.
void NavCrowd::ApplyParams(int index) {
    const Agent& a = agents_[index];
    dtCrowdAgentParams p = crowd_->getAgent(index)->params;
    p.maxSpeed = a.halted || a.arrived ? 0.0f : a.speed;
    p.maxAcceleration = a.acceleration;
    crowd_->updateAgentParameters(index, &p);
}

NavAgentId NavCrowd::Add(const glm::vec3& position, const NavAgentParams& params) {
    if (!Finite(position) || !(params.radius > 0.0f) ||
        !(params.radius <= settings_.maxAgentRadius) || !(params.height > 0.0f) ||
        !Finite(params.height) || !(params.speed >= 0.0f) || !Finite(params.speed) ||
        !(params.acceleration > 0.0f) || !Finite(params.acceleration) ||
        !(params.stoppingDistance >= 0.0f) || !Finite(params.stoppingDistance)) {
        log::Warning("nav: agent not added, bad position or parameters");
        return {};
    }
    dtPolyRef ref = 0;
    float nearest[3];
    // The agent is placed on the nearest mesh point, not at the given position. ref stays 0 when
    // the search box holds no polygon.
    query_->findNearestPoly(&position.x, &settings_.searchExtents.x, filter_.get(), &ref, nearest);
    if (!ref) {
        log::Warning("nav: agent not added, no mesh near ({}, {}, {})", position.x, position.y,
                     position.z);
        return {};
    }
    dtCrowdAgentParams p{};
    p.radius = params.radius;
    p.height = params.height;
    p.maxAcceleration = params.acceleration;
    p.maxSpeed = params.speed;
    // A new agent starts with the near treatment; ApplyFocus changes that at the next update if it
    // is too far out.
    p.collisionQueryRange = params.radius * kNearQueryRadii;
    p.pathOptimizationRange = params.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = kUpdateFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    const int index = crowd_->addAgent(nearest, &p);
    if (index < 0) {
        log::Warning("nav: agent not added, crowd full ({} agents)", settings_.maxAgents);
        return {};
    }
    Agent& a = agents_[index];
    // The generation is carried over the reset, since it is what tells old handles to this slot
    // from the new one.
    const uint16_t generation = a.generation;
    a = Agent{};
    a.generation = generation;
    a.alive = true;
    a.speed = params.speed;
    a.acceleration = params.acceleration;
    a.stoppingDistance = params.stoppingDistance;
    active_.Add(index);
    return NavAgentId{uint32_t(index), generation, owner_};
}

void NavCrowd::Remove(NavAgentId id) {
    const int index = Index(id);
    if (index < 0) return;
    crowd_->removeAgent(index);
    Agent& a = agents_[index];
    active_.Remove(index);
    a.alive = false;
    a.activeSlot = -1;
    // Raising the generation makes existing handles stale at once. When it wraps it skips 0 and
    // continues at 1.
    if (++a.generation == 0) a.generation = 1;
}

// The reachable mesh point nearest to `point`: polygons in the search box that share the
// agent's island, so an unreachable roof or platform is never chosen.
bool NavCrowd::Resolve(int index, const glm::vec3& point, glm::vec3* target, uint32_t* ref) {
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    // In any other state the agent has no corridor to take a current polygon from.
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
    const uint32_t island = mesh_->Island(ag->corridor.getFirstPoly());
    if (!island) return false;
    Collect collect(candidates_);
    query_->queryPolygons(&point.x, &settings_.searchExtents.x, filter_.get(), &collect);
    float best = std::numeric_limits<float>::infinity();
    for (uint32_t cand : candidates_) {
        if (mesh_->Island(cand) != island) continue;
        float pt[3];
        if (dtStatusFailed(query_->closestPointOnPoly(cand, &point.x, pt, nullptr))) continue;
        // The distance counts height as well, so of two floors in the search box the one closer to
        // the point wins. Comparing squares is enough to rank candidates.
        const float d = dtVdistSqr(pt, &point.x);
        if (d < best) best = d, *ref = cand, *target = glm::vec3(pt[0], pt[1], pt[2]);
    }
    return best < std::numeric_limits<float>::infinity();
}

bool NavCrowd::SetDestination(NavAgentId id, const glm::vec3& point) {
    const int index = Index(id);
    if (index < 0) {
        log::Warning("nav: destination for an unknown agent");
        return false;
    }
    glm::vec3 target;
    uint32_t ref = 0;
    // A failure also drops the earlier destination, so the agent does not go on walking to the old
    // place. Finite is tested first to keep bad numbers out of the mesh query.
    if (!Finite(point) || !Resolve(index, point, &target, &ref)) {
        log::Warning("nav: no reachable point near ({}, {}, {}); agent stands", point.x, point.y,
                     point.z);
        ClearDestination(id);
        return false;
    }
    Agent& a = agents_[index];
    // This just files the request; the path is searched during later crowd updates, and until then
    // PathPending is true and HasPath false.
    crowd_->requestMoveTarget(index, ref, &target.x);
    a.hasDestination = true;
    a.destination = target;
    a.destinationRef = ref;
    // Cleared before ApplyParams, because an agent still marked as arrived would keep a speed
    // limit of 0. A halted agent accepts the destination but goes on standing.
    a.arrived = false;
    ApplyParams(index);
    return true;
}

void NavCrowd::ClearDestination(NavAgentId id) {
    const int index = Index(id);
    if (index < 0) return;
    crowd_->resetMoveTarget(index);
    Agent& a = agents_[index];
    a.hasDestination = false;
    // Lifts the speed limit that arriving had set; a halt stays in force.
    a.arrived = false;
    ApplyParams(index);
}

void NavCrowd::SetHalted(NavAgentId id, bool halted) {
    const int index = Index(id);
    if (index < 0) return;
    agents_[index].halted = halted;
    ApplyParams(index);
    if (halted) {
        // Stand at once rather than brake.
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        // The speed limit alone would let the agent slide on while it slows at its acceleration.
        // The move target is untouched, so clearing the halt resumes the walk.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        ag->desiredSpeed = 0;
    }
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    const int index = Index(id);
    if (index < 0) return;
    if (!(speed >= 0.0f) || !Finite(speed)) {
        log::Warning("nav: bad agent speed {}", speed);
        return;
    }
    agents_[index].speed = speed;
    ApplyParams(index);
}

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    const int index = Index(id);
    if (index < 0) return;
    if (!(acceleration > 0.0f) || !Finite(acceleration)) {
        log::Warning("nav: bad agent acceleration {}", acceleration);
        return;
    }
    agents_[index].acceleration = acceleration;
    ApplyParams(index);
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    const int index = Index(id);
    if (index < 0) return;
    if (!(distance >= 0.0f) || !Finite(distance)) {
        log::Warning("nav: bad stopping distance {}", distance);
        return;
    }
    // Detour does not know this value, so ApplyParams is not needed; UpdateArrival reads it at the
    // next update. An agent of radius 0.5 resting 1.9 m away walks on if the distance drops from 2
    // to 0.
    agents_[index].stoppingDistance = distance;
}

bool NavCrowd::Warp(NavAgentId id, const glm::vec3& position) {
    const int index = Index(id);
    if (index < 0) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    // A non-finite position skips the search, leaves ref at 0 and so ends in the same warning as a
    // place without mesh.
    if (Finite(position))
        query_->findNearestPoly(&position.x, &settings_.searchExtents.x, filter_.get(), &ref,
                                nearest);
    if (!ref) {
        log::Warning("nav: cannot warp, no mesh near ({}, {}, {})", position.x, position.y,
                     position.z);
        return false;
    }
    // What dtCrowd::addAgent does to place an agent.
    dtCrowdAgent* ag = crowd_->getEditableAgent(index);
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, nearest);
    ag->desiredSpeed = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    // The old target request belonged to the corridor that was just replaced.
    crowd_->resetMoveTarget(index);

    Agent& a = agents_[index];
    a.arrived = false;
    if (a.hasDestination) {
        // The destination is resolved again because the new place may lie on another island. It is
        // copied first, as SetDestination takes its point by reference and overwrites
        // a.destination. If it cannot be reached the warp still counts as done.
        const glm::vec3 wanted = a.destination;
        if (!SetDestination(id, wanted)) return true;  // stands, warned
    }
    ApplyParams(index);
    return true;
}

glm::vec3 NavCrowd::Position(NavAgentId id) const {
    const int index = Index(id);
    // An unknown agent gives the origin, which is also a possible position; IsValid tells the two
    // apart.
    if (index < 0) return glm::vec3(0.0f);
    const float* p = crowd_->getAgent(index)->npos;
    return glm::vec3(p[0], p[1], p[2]);
}

glm::vec3 NavCrowd::Velocity(NavAgentId id) const {
    const int index = Index(id);
    if (index < 0) return glm::vec3(0.0f);
    const float* v = crowd_->getAgent(index)->vel;
    return glm::vec3(v[0], v[1], v[2]);
}

std::optional<glm::vec3> NavCrowd::Destination(NavAgentId id) const {
    const int index = Index(id);
    if (index < 0 || !agents_[index].hasDestination) return std::nullopt;
    return agents_[index].destination;
}

bool NavCrowd::IsHalted(NavAgentId id) const {
    const int index = Index(id);
    return index >= 0 && agents_[index].halted;
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const int index = Index(id);
    return index >= 0 && agents_[index].hasDestination &&
           crowd_->getAgent(index)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Covers the states between a request and its result. After a failed search both this and HasPath
// are false.
bool NavCrowd::PathPending(NavAgentId id) const {
    const int index = Index(id);
    if (index < 0 || !agents_[index].hasDestination) return false;
    const unsigned char s = crowd_->getAgent(index)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavCrowd::Arrived(NavAgentId id) const {
    const int index = Index(id);
    return index >= 0 && agents_[index].hasDestination && agents_[index].arrived;
}

// Along the corners the crowd steers by (at most four), then straight on to the end of the
// corridor and to the destination: never more than the true remaining distance.
float NavCrowd::LowerBoundRemaining(int index) const {
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    const float* from = ag->npos;
    float d = 0.0f;
    for (int i = 0; i < ag->ncorners; ++i) {
        d += dtVdist(from, &ag->cornerVerts[i * 3]);
        from = &ag->cornerVerts[i * 3];
    }
    // DT_STRAIGHTPATH_END marks a corner that is the corridor's end. Without it the rest is taken
    // as a straight line: legs of 3 and 4 m and an end 5 m further give 12 m.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += dtVdist(from, ag->corridor.getTarget());
    // The corridor can end in another polygon than the destination's, as with a partial path; the
    // gap is added as a straight leg.
    if (ag->corridor.getLastPoly() != agents_[index].destinationRef)
        d += dtVdist(ag->corridor.getTarget(), &agents_[index].destination.x);
    return d;
}

std::optional<float> NavCrowd::ExactRemaining(int index) {
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    // When the steering corners already reach the end, the bound is the exact length and the path
    // query is saved.
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        return LowerBoundRemaining(index);
    int n = 0;
    // corners_ is a buffer shared by all agents, so its contents last only until the next call.
    if (dtStatusFailed(query_->findStraightPath(
            ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
            corners_.data(), nullptr, nullptr, &n, kMaxCorners)))
        return std::nullopt;
    float d = 0.0f;
    const float* from = ag->npos;
    for (int i = 0; i < n; ++i) {
        d += dtVdist(from, &corners_[i * 3]);
        from = &corners_[i * 3];
    }
    if (ag->corridor.getLastPoly() != agents_[index].destinationRef)
        d += dtVdist(ag->corridor.getTarget(), &agents_[index].destination.x);
    return d;
}

std::optional<float> NavCrowd::RemainingDistance(NavAgentId id) {
    const int index = Index(id);
    // No value means the path is not known yet or there is no destination, not that the distance
    // is 0.
    if (index < 0 || !agents_[index].hasDestination ||
        crowd_->getAgent(index)->targetState != DT_CROWDAGENT_TARGET_VALID)
        return std::nullopt;
    return ExactRemaining(index);
}

// DetourCrowd has no stopping distance: brake (speed limit 0, the path kept) early enough to
// come to rest within it, and walk on if pushed well away.
void NavCrowd::UpdateArrival(int index, float dt) {
    Agent& a = agents_[index];
    if (!a.hasDestination || a.halted) return;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        log::Warning("nav: no path to ({}, {}, {}); agent stands", a.destination.x, a.destination.y,
                     a.destination.z);
        // The failed target is dropped along with the destination, so the warning comes once and
        // not at each update.
        crowd_->resetMoveTarget(index);
        a.hasDestination = false;
        ApplyParams(index);
        return;
    }
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const bool complete = ag->corridor.getLastPoly() == a.destinationRef;
    const float lower = LowerBoundRemaining(index);
    if (a.arrived) {
        // Leaving takes a larger distance than a slow agent's arrival, so a light push does not
        // restart it. With no stopping distance and a radius of 0.5 it walks on beyond 0.55 m.
        if (!complete || lower > a.stoppingDistance + ag->params.radius + kArriveEpsilon) {
            a.arrived = false;
            ApplyParams(index);
        }
        return;
    }
    // A corridor that ends short of the destination's polygon may be close to its own end without
    // being close to the goal.
    if (!complete) return;
    // Steering keeps an agent a radius away from walls, so a goal on the mesh edge can
    // stall it short of the goal: standing that close counts as arrived too.
    const float speed = dtVlen(ag->vel);
    // Braking starts this far out: at 4 m/s, acceleration 8, dt 0.125 and no stopping distance
    // that is 0.05 + 0.75 = 0.8 m. A stalled agent of radius 0.5 gets at least 0.55 m.
    const float braking =
        std::max(a.stoppingDistance, kArriveEpsilon) + BrakingDistance(speed, a.acceleration, dt);
    const float threshold =
        speed < kStallSpeed ? std::max(braking, ag->params.radius + kArriveEpsilon) : braking;
    // The cheap bound goes first: if it is above the threshold, the true distance is too. The path
    // query therefore runs only for agents that may be close to the goal.
    if (lower > threshold) return;
    if (ExactRemaining(index).value_or(lower) > threshold) return;
    a.arrived = true;
    ApplyParams(index);
}

void NavCrowd::SetFocus(std::optional<glm::vec3> point, float radius) {
    // A bad point or radius removes the focus altogether, and without a focus each agent gets the
    // near treatment.
    if (point && (!Finite(*point) || !(radius >= 0.0f) || !Finite(radius))) point.reset();
    focus_ = point;
    focusRadius_ = point ? radius : 0.0f;
}

bool NavCrowd::IsNear(NavAgentId id) const {
    const int index = Index(id);
    // Near or far is not stored separately but read from Detour's flags, so these must equal one
    // of the two constants exactly.
    return index >= 0 && crowd_->getAgent(index)->params.updateFlags == kUpdateFlags;
}

void NavCrowd::ApplyFocus() {
    const float nearSq = focusRadius_ * focusRadius_;
    // With a radius of 10 m an agent turns near inside 10 and far beyond 11; at 10.5 it keeps what
    // it had.
    const float farSq = nearSq * kFocusHysteresis * kFocusHysteresis;
    for (int index : active_) {
        const dtCrowdAgent* ag = crowd_->getAgent(index);
        unsigned char flags = kUpdateFlags;
        if (focus_) {
            // Measured on the ground plane; height does not count.
            const float dx = ag->npos[0] - focus_->x, dz = ag->npos[2] - focus_->z;
            const float d = dx * dx + dz * dz;
            const bool wasNear = ag->params.updateFlags == kUpdateFlags;
            flags = d < nearSq || (wasNear && d <= farSq) ? kUpdateFlags : kFarFlags;
        }
        if (ag->params.updateFlags == flags) continue;
        dtCrowdAgentParams p = ag->params;
        p.updateFlags = flags;
        p.collisionQueryRange = p.radius * (flags == kUpdateFlags ? kNearQueryRadii : kFarQueryRadii);
        crowd_->updateAgentParameters(index, &p);
    }
}

bool NavCrowd::IsFar(int index) const {
    return crowd_->getAgent(index)->params.updateFlags != kUpdateFlags;
}

// Agents the update must leave alone are marked invalid for it: DetourCrowd skips them in
// every step but still lists them as neighbours, so the moving ones keep clear of them.
// The late ones cover lateDt within the same update: speed, separation and velocity scaled
// by lateDt / dt and acceleration by its square integrate exactly as a step of lateDt would,
// without the fixed cost of a second crowd update over every slot.
void NavCrowd::Step(const std::vector<int>& moving, const std::vector<int>& late, float dt,
                    float lateDt) {
    for (int index : moving) agents_[index].moving = true;
    for (int index : late) agents_[index].moving = true;
    standing_.clear();
    for (int index : active_) {
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        // Agents that are not walking are left out of standing_, since everything in that list is
        // set to walking after the update.
        if (ag->state != DT_CROWDAGENT_STATE_WALKING || agents_[index].moving) continue;
        ag->state = DT_CROWDAGENT_STATE_INVALID;
        standing_.push_back(index);
    }
    // With dt 0.02 and lateDt 0.08 the scale is 4. A speed of 3.5 becomes 14, and 14 * 0.02 equals
    // 3.5 * 0.08. An acceleration of 8 becomes 128, which adds 2.56 in the update, or 0.64 once
    // scaled back: the same as 8 * 0.08.
    const float scale = lateDt / dt;
    lateParams_.clear();
    for (int index : late) {
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        // Saved in the order of late, so entry i belongs to late[i] when restored. Putting the
        // saved values back avoids the rounding drift of dividing by the scale.
        lateParams_.push_back({ag->params.maxSpeed, ag->params.maxAcceleration,
                               ag->params.separationWeight});
        dtCrowdAgentParams p = ag->params;
        p.maxSpeed *= scale;
        p.maxAcceleration *= scale * scale;
        p.separationWeight *= scale;
        crowd_->updateAgentParameters(index, &p);
        dtVscale(ag->vel, ag->vel, scale);
    }
    crowd_->update(dt, nullptr);
    for (int index : standing_) crowd_->getEditableAgent(index)->state = DT_CROWDAGENT_STATE_WALKING;
    for (size_t i = 0; i < late.size(); ++i) {
        const int index = late[i];
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        dtCrowdAgentParams p = ag->params;
        p.maxSpeed = lateParams_[i].speed;
        p.maxAcceleration = lateParams_[i].acceleration;
        p.separationWeight = lateParams_[i].separation;
        crowd_->updateAgentParameters(index, &p);
        const float inv = 1.0f / scale;
        // The velocities come out of the update in scaled units and go back to metres per second,
        // which Velocity and UpdateArrival expect.
        dtVscale(ag->vel, ag->vel, inv);
        dtVscale(ag->nvel, ag->nvel, inv);
        dtVscale(ag->dvel, ag->dvel, inv);
        ag->desiredSpeed *= inv;
    }
    // Arrival is judged after the update, on the new positions and corners. It also has to follow
    // the restoring above, which would otherwise overwrite the speed limit of 0 set on arrival.
    // Each group uses the step it really moved by.
    for (int index : moving) {
        agents_[index].moving = false;
        UpdateArrival(index, dt);
    }
    for (int index : late) {
        agents_[index].moving = false;
        UpdateArrival(index, lateDt);
    }
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0.0f) || !Finite(dt)) return;
    // Comes before the lists are built, because IsFar reads the flags set here.
    ApplyFocus();
    const int turn = int(updates_++ % kFarEvery);
    // Each turn has its own clock, which is read and reset when the turn comes. With n turns and a
    // steady dt it then reads n times dt.
    for (float& t : turnTime_) t += dt;
    const float turnDt = turnTime_[turn];
    turnTime_[turn] = 0;
    // Every update: the near agents, and far ones not yet in step with their turn; the far
    // agents whose turn it is, by the time since it last came.
    moving_.clear();
    late_.clear();
    for (int index : active_) {
        Agent& a = agents_[index];
        // An agent back in the near treatment moves at each update again and must wait for its
        // turn anew when it next goes far.
        if (!IsFar(index)) a.inTurn = false;
        if (!a.inTurn) moving_.push_back(index);
        else if (index % kFarEvery == turn) late_.push_back(index);
    }
    Step(moving_, late_, dt, turnDt);
    // Far ones that moved with the others just now are in step with this turn from here on.
    for (int index : active_) {
        Agent& a = agents_[index];
        // This has to wait until after Step: the agent has just moved by dt and this turn's clock
        // was just reset, so the next turnDt covers exactly the time it has missed. Joining at
        // another moment would count some time twice or lose it.
        if (!a.inTurn && index % kFarEvery == turn && IsFar(index)) a.inTurn = true;
    }
}

}  // namespace ih

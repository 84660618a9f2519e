/*
 * Keeps a world's navigation mesh and crowd matched to its active scene, and moves the agents'
 * entities with them. The mesh is made on demand: a request or the start of a frame rebakes it
 * when it is stale. Rebake replaces mesh and crowd together and carries registered agents over; an
 * agent has an id only while it is in the crowd. Each frame hands outside changes to the crowd,
 * steps it, and then writes the results back to the entities. The world queries at the end use the
 * same mesh.
 */
#include "engine/nav/nav_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/nav/nav_scene_geometry.h"

namespace ih {

namespace {

// Used both to create the crowd and to clamp radii in Join, so no agent is added with a radius
// above what the crowd was set up for.
constexpr float kMaxAgentRadius = 2.0f;
constexpr float kTurnSpeed = 0.05f;  // slower than this an agent keeps its heading

bool SameSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
    auto same = [](float x, float y) {
        // The tolerance is 1e-6 for values up to 1 and grows in proportion above that: at 100 a
        // difference of 0.0001 still counts as equal.
        return std::fabs(x - y) <= 1e-6f * std::max(1.0f, std::fabs(x));
    };
    return same(a.cellSize, b.cellSize) && same(a.cellHeight, b.cellHeight) &&
           same(a.agentRadius, b.agentRadius) && same(a.agentHeight, b.agentHeight) &&
           same(a.agentMaxClimb, b.agentMaxClimb) && same(a.agentMaxSlope, b.agentMaxSlope) &&
           same(a.tileSize, b.tileSize);
}

std::string SceneLabel(const World& w) {
    return w.activeSceneName.empty() ? std::string("the scene")
                                     : "scene \"" + w.activeSceneName + "\"";
}

}  // namespace

NavSystem::NavSystem(std::filesystem::path contentFolder)
    : contentFolder_(std::move(contentFolder)),
      agents_([](NavMeshAgent*& a) -> int& { return a->index_; }) {}

NavSystem::~NavSystem() {
    // Agents still listed would otherwise keep a pointer to a destroyed system and an id of its
    // crowd.
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->id_ = {};
    }
}

NavSystem* InstallNav(World& w, std::filesystem::path contentFolder) {
    // A second call returns the existing system and ignores the folder it was given.
    if (NavSystem* s = NavSystem::Of(w)) return s;
    NavSystem* s = w.AddSystem<NavSystem>(std::move(contentFolder));
    // Agents enabled before the system existed are registered here.
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components())
            if (auto* a = dynamic_cast<NavMeshAgent*>(c.get()); a && a->IsActiveAndEnabled())
                s->Enter(a);
    }
    return s;
}

// --- The mesh -------------------------------------------------------------------------------

bool NavSystem::Stale() const {
    // Scenes of the build list differ by index; the name is compared only for others.
    const World& w = world();
    // Going from index 2 to 3 is stale whatever the names. Two scenes that both have a negative
    // index are told apart by name.
    return dirty_ || w.activeSceneIndex != bakedIndex_ ||
           (bakedIndex_ < 0 && w.activeSceneName != bakedScene_);
}

// May bake or load on the spot, and returns null when no mesh could be made. The pointer holds
// only until the next rebake.
NavMesh* NavSystem::mesh() {
    if (Stale()) Rebake();
    return mesh_.get();
}

void NavSystem::OnFrameBegin() {
    if (Stale()) Rebake();
}

std::unique_ptr<NavMesh> NavSystem::MakeMesh() {
    World& w = world();
    const NavMeshSettings* settings = w.FindObjectOfType<NavMeshSettings>();
    const NavBuildSettings build = settings ? settings->Build() : NavBuildSettings{};
    if (settings && !settings->bakedFile.empty()) {
        std::filesystem::path file = settings->bakedFile;
        if (file.is_relative()) file = contentFolder_ / file;
        std::string error;
        // A mesh baked with other settings is used all the same, with a warning. Only a failed
        // load falls through to baking the scene.
        if (auto m = NavMesh::Load(file.string(), &error)) {
            if (!SameSettings(m->Settings(), build))
                log::Warning("nav: {} was baked with other settings than {} has", file.string(),
                             SceneLabel(w));
            return m;
        }
        log::Error("nav: cannot load {}: {}; baking {} instead", file.string(), error,
                   SceneLabel(w));
    }
    NavGeometry g;
    GatherNavGeometry(w, g);
    if (!g.HasWalkable()) {
        log::Warning("nav: {} has no walkable geometry; its agents stand", SceneLabel(w));
        return nullptr;
    }
    std::string error;
    auto m = BakeNavMesh(g, build, &error);
    if (!m) log::Error("nav: baking {} failed: {}", SceneLabel(w), error);
    return m;
}

bool NavSystem::Rebake() {
    // Asked for in the same scene: agents keep their destinations. A new scene starts afresh.
    const bool sameScene =
        world().activeSceneName == bakedScene_ && world().activeSceneIndex == bakedIndex_;
    // The flag and scene are updated before the bake, so a failed one is not repeated on every
    // frame or query.
    dirty_ = false;
    bakedScene_ = world().activeSceneName;
    bakedIndex_ = world().activeSceneIndex;
    for (NavMeshAgent* a : agents_) {
        if (!a->id_) continue;
        // Destinations live in the crowd, so they are fetched before the agent is removed. An
        // agent without an id keeps any wanted_ it already holds.
        if (sameScene) a->wanted_ = crowd_->Destination(a->id_);
        crowd_->Remove(a->id_);
        a->id_ = {};
    }
    // The crowd was created on the old mesh, so it goes before that mesh is replaced.
    crowd_.reset();
    mesh_ = MakeMesh();
    if (mesh_) {
        NavCrowdSettings cs;
        cs.maxAgentRadius = kMaxAgentRadius;
        std::string error;
        crowd_ = NavCrowd::Create(*mesh_, cs, &error);
        if (!crowd_) log::Error("nav: no crowd for {}: {}", SceneLabel(world()), error);
    }
    for (NavMeshAgent* a : agents_) {
        if (crowd_) Join(*a);
        // Cleared whether or not the agent joined, so an old destination cannot turn up again at a
        // later bake.
        a->wanted_.reset();
    }
    // True means there is a mesh, even if creating the crowd failed.
    return mesh_ != nullptr;
}

bool NavSystem::SaveMesh(const std::filesystem::path& file, std::string* error) {
    NavMesh* m = mesh();
    if (!m) {
        if (error) *error = "the scene has no navigation mesh";
        return false;
    }
    return m->Save(file.string(), error);
}

// --- Agents ---------------------------------------------------------------------------------

void NavSystem::Enter(NavMeshAgent* a) {
    if (a->system_) return;
    a->system_ = this;
    agents_.Add(a);
    // Joining a stale crowd would be wasted work, as Rebake is about to discard it.
    if (!Stale() && crowd_) Join(*a);  // else the coming bake takes it in
}

void NavSystem::Leave(NavMeshAgent* a) {
    // Does nothing for an agent that is not registered here, so calling it twice does no harm.
    if (a->system_ != this) return;
    if (a->id_ && crowd_) crowd_->Remove(a->id_);
    a->id_ = {};
    a->wanted_.reset();
    agents_.Remove(a);
    a->system_ = nullptr;
}

void NavSystem::Join(NavMeshAgent& a) {
    if (!crowd_ || a.id_) return;
    Entity* e = a.entity();
    NavAgentParams p;
    p.radius = a.radius;
    if (p.radius > kMaxAgentRadius) {
        log::Warning("{}: radius {} above {}; using {}", DescribeObject(&a), a.radius,
                     kMaxAgentRadius, kMaxAgentRadius);
        p.radius = kMaxAgentRadius;
    }
    p.height = a.height;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    // The crowd works at the level of the mesh: an entity at height 1 with baseOffset 1 is added
    // at height 0. Place adds the offset back.
    a.id_ = crowd_->Add(e->position() - Vec3(0, a.baseOffset, 0), p);  // warns when it cannot
    if (!a.id_) return;
    // Recording what was just sent keeps OnFrame from sending the same values again.
    a.appliedSpeed_ = a.speed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedStopping_ = a.stoppingDistance;
    if (a.stopped_) crowd_->SetHalted(a.id_, true);
    // Position and version form the baseline for OnFrame, which would otherwise take the agent as
    // moved by game code.
    a.written_ = e->position();
    a.version_ = e->transformVersion();
    if (a.wanted_) crowd_->SetDestination(a.id_, *a.wanted_);
}

void NavSystem::OnFrame() {
    if (!crowd_ || agents_.empty()) return;
    const float dt = world().time().deltaTime;
    for (NavMeshAgent* a : agents_) {
        if (!a->id_) continue;
        Entity* e = a->entity();
        if (e->transformVersion() != a->version_) {
            const Vec3 p = e->position();
            const Vec3 d = p - a->written_;
            // The version also changes when an entity only turns, so a warp needs a real move:
            // more than 1e-5 units, whose square is 1e-10.
            if (glm::dot(d, d) > 1e-10f)
                crowd_->Warp(a->id_, p - Vec3(0, a->baseOffset, 0));  // moved by game code
            a->version_ = e->transformVersion();
            a->written_ = p;
        }
        // Bad values are refused (and logged) by the crowd once per change.
        if (a->speed != a->appliedSpeed_) crowd_->SetSpeed(a->id_, a->appliedSpeed_ = a->speed);
        if (a->acceleration != a->appliedAcceleration_)
            crowd_->SetAcceleration(a->id_, a->appliedAcceleration_ = a->acceleration);
        if (a->stoppingDistance != a->appliedStopping_)
            crowd_->SetStoppingDistance(a->id_, a->appliedStopping_ = a->stoppingDistance);
    }
    crowd_->SetFocus(focus_, focusRadius_);
    crowd_->Update(dt);
    // A second pass, because positions are final only after the crowd has been stepped for all
    // agents.
    for (NavMeshAgent* a : agents_)
        if (a->id_) Place(*a, dt);
}

void NavSystem::Place(NavMeshAgent& a, float dt) {
    Entity* e = a.entity();
    const Vec3 pos = crowd_->Position(a.id_) + Vec3(0, a.baseOffset, 0);
    if (pos != a.written_) {
        e->SetPosition(pos);
        // Reads the position back instead of keeping pos, as the entity may return a slightly
        // rounded value and OnFrame compares with what it returns.
        a.written_ = e->position();
    }
    if (a.updateRotation && dt > 0) {
        const Vec3 v = crowd_->Velocity(a.id_);
        // Compares squares to avoid a root, and ignores vertical speed. The threshold is 0.05
        // squared, or 0.0025.
        if (v.x * v.x + v.z * v.z > kTurnSpeed * kTurnSpeed) {
            const Vec3 f = e->forward();
            // With atan2(x, z), heading 0 points along +z and 90 along +x.
            const float have = glm::degrees(std::atan2(f.x, f.z));
            const float want = glm::degrees(std::atan2(v.x, v.z));
            // Limits the turn per frame: 120 degrees per second over 0.02 seconds allows 2.4
            // degrees. A negative angularSpeed counts as zero, which also keeps the clamp's limits
            // in order.
            const float turn = std::max(0.0f, a.angularSpeed) * dt;
            const float delta = std::clamp(DeltaAngle(have, want), -turn, turn);
            if (delta != 0) e->Rotate(kUp, delta, true);
        }
    }
    // Taken last, so this method's own move and turn are not mistaken for game code's in the next
    // frame.
    a.version_ = e->transformVersion();
}

// --- Queries on a world's mesh ----------------------------------------------------------------

std::optional<glm::vec3> NavMesh::SamplePosition(World& w, const glm::vec3& point,
                                                 float maxDistance) {
    // Without a navigation system, or when it has no mesh, the answer is nothing. The call to
    // mesh() may rebake first.
    NavSystem* s = NavSystem::Of(w);
    NavMesh* m = s ? s->mesh() : nullptr;
    return m ? m->SamplePosition(point, maxDistance) : std::nullopt;
}

std::optional<glm::vec3> NavMesh::RandomPointInRadius(World& w, const glm::vec3& centre,
                                                      float radius) {
    NavSystem* s = NavSystem::Of(w);
    NavMesh* m = s ? s->mesh() : nullptr;
    if (!m) return std::nullopt;
    // The exclusive variant keeps 1 out, as NavRandomFn requires. Each draw advances the world's
    // generator, so the number of calls affects later random values.
    return m->RandomPointInRadius(centre, radius, [&w] { return w.random().Value01Exclusive(); });
}

std::optional<float> NavMesh::PathLength(World& w, const glm::vec3& from, const glm::vec3& to) {
    NavSystem* s = NavSystem::Of(w);
    NavMesh* m = s ? s->mesh() : nullptr;
    return m ? m->PathLength(from, to) : std::nullopt;
}

}  // namespace ih

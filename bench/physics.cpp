// bench-deps: ih_physics
// The physics backend against bare Bullet on the same seeded city: 1,000 static boxes (4-12 m
// wide, 5-40 m tall) on 200 m x 200 m and a ground box. Both worlds use the same Bullet
// settings (AABBs of sleeping statics not refreshed every step), so the step ratio measures our
// bookkeeping. The idle statics compare the entity layer with the backend alone.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/physics/physics_world.h"

namespace {

using ih::PhysicsWorld;

// An axis-aligned box given by its centre and half extents in metres, so it spans centre - half to
// centre + half. Both backends take half extents, so the values go over unchanged.
struct Box {
    glm::vec3 centre, half;
};

// The generator is created afresh with a fixed seed, so each call returns the same boxes in the
// same order, and both worlds are built from equal input. The order of the draws is part of this:
// moving or adding one changes the boxes after it.
std::vector<Box> City() {
    std::mt19937 rng(104);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Box> boxes;
    for (int i = 0; i < 1000; ++i) {
        float h = uni(5, 40);
        // The centre's height equals the half height, so each box stands on y = 0: h = 20 gives
        // centre 10 and half 10, hence 0 to 20 m.
        boxes.push_back({{uni(-100, 100), h / 2, uni(-100, 100)}, {uni(2, 6), h / 2, uni(2, 6)}});
    }
    return boxes;
}

// The top face lies at y = 0, where the buildings stand. Box centres reach 100 m and their halves
// 6 m, so 110 m covers the outermost walls at 106 m.
const Box kGround{{0, -0.5f, 0}, {110, 0.5f, 110}};
const glm::vec3 kCorner(-100, 0, -100);
const glm::vec3 kDiagonal = glm::normalize(glm::vec3(1, 0, 1));
// About 282.8 m from corner to corner; RayHeight aims for half of it, 141.4 m.
const float kDiagonalLength = 200.0f * std::sqrt(2.0f);

// 200 one-metre boxes dropped from above the roofs at seeded spots.
std::vector<glm::vec3> Drops(int n) {
    std::mt19937 rng(77);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<glm::vec3> at;
    // Heights cycle through 42, 43.5 and so on to 49.5 m. The tallest roof is at 40 m and the
    // boxes are 1 m high, so none starts inside a building, and drops at different heights cannot
    // overlap each other.
    for (int i = 0; i < n; ++i) at.push_back({uni(-90, 90), 42.0f + 1.5f * (i % 6), uni(-90, 90)});
    return at;
}

btVector3 Bt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}

// The city in our backend. It must stay in step with Bare below: the same boxes, the same drops
// and the same number of warm-up steps, or the two sides of a comparison no longer do equal work.
struct Ours {
    PhysicsWorld world;
    explicit Ours(int dynamicBoxes = 0) {
        for (const Box& b : City()) AddStatic(b);
        AddStatic(kGround);
        for (glm::vec3 p : Drops(dynamicBoxes)) {
            ih::BodyDef d;
            d.pose.position = p;
            // Matches DISABLE_DEACTIVATION in Bare, so the boxes still cost a full step once they
            // lie still.
            d.allowSleep = false;
            world.CreateCollider(world.CreateBody(d), ih::BoxDef({0.5f, 0.5f, 0.5f}));
        }
        // Two steps settle the statics into Bullet's fixed tree; more let the drops come to rest.
        for (int i = 0; i < (dynamicBoxes ? 300 : 2); ++i) world.Step(1.0f / 60);
    }
    void AddStatic(const Box& b) {
        ih::ColliderDef d = ih::BoxDef(b.half);
        // The statics all share kStaticBody, so each box's place goes into its collider's pose
        // rather than a body's.
        d.pose.position = b.centre;
        world.CreateCollider(ih::kStaticBody, d);
    }
};

// The same city straight on Bullet. Member order matters: the dispatcher and the world hold
// pointers to members declared before them, and the bodies, declared after the shapes, are
// destroyed before the shapes they point to.
struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Bullet keeps raw pointers to shapes and bodies. Holding them by unique_ptr lets the vectors
    // grow without moving the objects.
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit Bare(int dynamicBoxes = 0, bool forceUpdateAllAabbs = false) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(forceUpdateAllAabbs);
        for (const Box& b : City()) Add(b, 0.0f);
        Add(kGround, 0.0f);
        for (glm::vec3 p : Drops(dynamicBoxes)) Add({p, {0.5f, 0.5f, 0.5f}}, 1.0f);
        // With 0 as the maximum of substeps, Bullet takes exactly one step of the length passed
        // instead of accumulating time towards a fixed step.
        for (int i = 0; i < (dynamicBoxes ? 300 : 2); ++i) world.stepSimulation(1.0f / 60, 0);
    }
    ~Bare() {
        // The bodies vector is destroyed before the world, so the bodies are taken out first;
        // otherwise the world's own destructor would meet dangling pointers.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // Mass 0 makes a body static in Bullet, and its inertia stays zero; a positive mass makes it
    // dynamic and needs the shape's inertia.
    void Add(const Box& b, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(Bt(b.half)));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        // There is no motion state, so Bullet takes the starting place from m_startWorldTransform,
        // set on the next line.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(b.centre));
        info.m_angularDamping = 0.05f;  // as our bodies
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        if (mass > 0) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    }
};

// Built on first use and then shared by the query benchmarks. They call it before their timed
// loop, so the building is not measured, and they must leave the world unchanged for each other.
Ours& QueryWorld() {
    static Ours w;
    return w;
}
Bare& BareQueryWorld() {
    static Bare w;
    return w;
}

// The height (0.1 m steps) whose corner-to-corner ray first hits nearest the middle of the city:
// the city is dense, so low rays hit within metres.
float RayHeight() {
    // Worked out once, by 386 casts from 1.5 m to 40 m, and kept for later calls.
    static float h = [] {
        float best = 1.5f, bestOff = INFINITY;
        for (int i = 15; i <= 400; ++i) {
            float y = 0.1f * i;
            auto hit = QueryWorld().world.Raycast(kCorner + glm::vec3(0, y, 0), kDiagonal);
            // A miss counts as infinitely far off and so can never replace the best; a hit at 130
            // m is about 11.4 m off the middle. If no height hits, 1.5 m stays.
            float off = hit ? std::fabs(hit->distance - kDiagonalLength / 2) : INFINITY;
            if (off < bestOff) {
                best = y;
                bestOff = off;
            }
        }
        return best;
    }();
    return h;
}

glm::vec3 RayOrigin() {
    return kCorner + glm::vec3(0, RayHeight(), 0);
}

// A 60 m line centred on the ray's hit: it hits about 30 m in.
void LineEnds(glm::vec3& from, glm::vec3& to) {
    // Needs the ray at the chosen height to hit something. For a hit at 140 m the line runs from
    // 110 m to 170 m along the diagonal.
    float hit = QueryWorld().world.Raycast(RayOrigin(), kDiagonal)->distance;
    from = RayOrigin() + kDiagonal * (hit - 30.0f);
    to = from + kDiagonal * 60.0f;
}

// With the 20 m radius the sphere spans y = -10 to 30, so it reaches the ground box as well as the
// buildings near the middle.
const glm::vec3 kOverlapCentre(0, 10, 0);
const float kOverlapRadius = 20.0f;

void BM_Raycast(benchmark::State& state) {
    PhysicsWorld& w = QueryWorld().world;
    glm::vec3 o = RayOrigin();
    float distance = 0;
    for (auto _ : state) {
        auto hit = w.Raycast(o, kDiagonal);
        benchmark::DoNotOptimize(hit);
        distance = hit ? hit->distance : -1;
    }
    state.counters["height"] = RayHeight();
    state.counters["hit_m"] = distance;
}

// Hit fraction of a bare ray, -1 for none.
float BareHit(btCollisionWorld& w, const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    w.rayTest(from, to, cb);
    return cb.hasHit() ? cb.m_closestHitFraction : -1.0f;
}

void BM_BulletRayTest(benchmark::State& state) {
    btDiscreteDynamicsWorld& w = BareQueryWorld().world;
    // Bullet casts between two points, so the ray gets an end 1,000 m away, well past the 282.8 m
    // diagonal.
    btVector3 from = Bt(RayOrigin()), to = Bt(RayOrigin() + kDiagonal * 1000.0f);
    for (auto _ : state) {
        // A new callback for each cast: it keeps the closest fraction found so far, and a reused
        // one would cut the next ray short at the old hit.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb);
    }
    // The fraction times the ray's length gives metres: 0.14 is 140 m. A miss shows as -1000.
    state.counters["hit_m"] = BareHit(w, from, to) * 1000.0f;
}

// For reference: at street level the first hit is a few metres in, but Bullet's rayTest still
// tests every box along the whole ray.
const glm::vec3 kStreetOrigin = kCorner + glm::vec3(0, 1.5f, 0);

void BM_RaycastStreet(benchmark::State& state) {
    PhysicsWorld& w = QueryWorld().world;
    for (auto _ : state) benchmark::DoNotOptimize(w.Raycast(kStreetOrigin, kDiagonal));
    // The distance comes from one more cast after the loop, so reading it adds nothing to the
    // timing.
    state.counters["hit_m"] = w.Raycast(kStreetOrigin, kDiagonal)->distance;
}

void BM_BulletRayTestStreet(benchmark::State& state) {
    btDiscreteDynamicsWorld& w = BareQueryWorld().world;
    btVector3 from = Bt(kStreetOrigin), to = Bt(kStreetOrigin + kDiagonal * 1000.0f);
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb);
    }
    state.counters["hit_m"] = BareHit(w, from, to) * 1000.0f;
}

void BM_Linecast(benchmark::State& state) {
    PhysicsWorld& w = QueryWorld().world;
    glm::vec3 from, to;
    LineEnds(from, to);
    float distance = 0;
    for (auto _ : state) {
        auto hit = w.Linecast(from, to);
        benchmark::DoNotOptimize(hit);
        distance = hit ? hit->distance : -1;
    }
    state.counters["hit_m"] = distance;
}

void BM_BulletLine60(benchmark::State& state) {
    btDiscreteDynamicsWorld& w = BareQueryWorld().world;
    glm::vec3 a, b;
    LineEnds(a, b);
    btVector3 from = Bt(a), to = Bt(b);
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb);
    }
    // The line is 60 m long, so a hit near its middle has a fraction of about 0.5 and reads as
    // about 30 m.
    state.counters["hit_m"] = BareHit(w, from, to) * 60.0f;
}

void BM_OverlapSphere(benchmark::State& state) {
    PhysicsWorld& w = QueryWorld().world;
    std::vector<ih::ColliderId> out;
    // Room for the results is set aside beforehand, to keep vector growth out of the timing.
    out.reserve(256);
    for (auto _ : state) {
        w.OverlapSphere(kOverlapCentre, kOverlapRadius, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}

// Bare Bullet's best: the broadphase AABB query, then sphere against each box exactly.
struct SphereBoxes : btBroadphaseAabbCallback {
    btVector3 centre;
    float radius;
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
        // The sphere's centre is moved into the box's own space, where clamping it to the half
        // extents gives the box's nearest point. With half extents (3, 10, 3) and a local centre
        // of (10, 0, 0), that point is (3, 0, 0), 7 m away, so a 20 m sphere touches it. A centre
        // inside the box clamps to itself, at distance 0.
        btVector3 p = o->getWorldTransform().invXform(centre);
        btVector3 he = box->getHalfExtentsWithMargin();
        btVector3 q(btClamped(p.x(), -he.x(), he.x()), btClamped(p.y(), -he.y(), he.y()),
                    btClamped(p.z(), -he.z(), he.z()));
        if ((p - q).length2() <= radius * radius) out->push_back(o);
        return true;
    }
};

void BM_BulletOverlap20(benchmark::State& state) {
    btDiscreteDynamicsWorld& w = BareQueryWorld().world;
    std::vector<const btCollisionObject*> out;
    out.reserve(256);
    SphereBoxes cb;
    cb.centre = Bt(kOverlapCentre);
    cb.radius = kOverlapRadius;
    cb.out = &out;
    btVector3 r(kOverlapRadius, kOverlapRadius, kOverlapRadius);
    for (auto _ : state) {
        // process only appends, so the last pass's results must go first; clear keeps the reserved
        // memory.
        out.clear();
        w.getBroadphase()->aabbTest(cb.centre - r, cb.centre + r, cb);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}

// For reference: the general narrowphase route.
struct CountTouches : btCollisionWorld::ContactResultCallback {
    int count = 0;
    const btCollisionObject* last = nullptr;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may also report points with a small gap still between the surfaces; only a
        // distance of zero or less is a touch.
        if (cp.getDistance() <= 0 && b->getCollisionObject() != last) {
            last = b->getCollisionObject();
            ++count;
        }
        return 0;
    }
};

void BM_BulletContactTest20(benchmark::State& state) {
    btDiscreteDynamicsWorld& w = BareQueryWorld().world;
    btSphereShape sphere(kOverlapRadius);
    // The probe is passed to contactTest without being added to the world, so the shared city
    // stays as it was.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(kOverlapCentre)));
    int found = 0;
    for (auto _ : state) {
        CountTouches cb;
        w.contactTest(&probe, cb);
        found = cb.count;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void BM_Step(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count, and the 300 warm-up steps should run once. The first call fixes the number
    // of boxes, so a second Arg would still get the first one's world.
    static Ours w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.world.Step(1.0f / 60);
    state.counters["events"] = static_cast<double>(w.world.Events().size());
}

void BM_BulletStep(benchmark::State& state) {
    static Bare w(static_cast<int>(state.range(0)));
    // One step of 1/60 s, as in BM_Step; with 0 substeps the last argument has no effect.
    for (auto _ : state) w.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
}

// For reference: Bullet's default of refreshing every AABB each step.
void BM_BulletStepAllAabbs(benchmark::State& state) {
    // A world of its own, since the AABB setting is chosen when it is built.
    static Bare w(static_cast<int>(state.range(0)), true);
    for (auto _ : state) w.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
}

// Idle statics: n boxes that never move, on entities through the component layer against the
// same boxes in the backend alone. A step of the layer should cost about the backend's step.
std::vector<Box> Statics(int n) {
    std::mt19937 rng(31);
    // The side grows with the square root of n, so the density stays that of the city: 200 m for
    // 1,000 boxes, about 894 m for 20,000. The two sizes then differ in count, not in crowding.
    const float side = 200.0f * std::sqrt(n / 1000.0f);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) {
        float h = uni(5, 40);
        boxes.push_back({{uni(-side / 2, side / 2), h / 2, uni(-side / 2, side / 2)},
                         {uni(2, 6), h / 2, uni(2, 6)}});
    }
    return boxes;
}

constexpr float kStep = 0.02f;

// The world is local, not static as in BM_Step, because this benchmark runs with two sizes and
// each needs its own.
void BM_IdleStatics(benchmark::State& state) {
    ih::RegisterPhysicsTypes();
    ih::World world;
    ih::PhysicsSystem* physics = ih::InstallPhysics(world);
    for (const Box& b : Statics(static_cast<int>(state.range(0)))) {
        ih::Entity* e = world.CreateEntity("Box");
        e->SetPosition(b.centre);
        // The component takes the full size, so the half extents are doubled: (3, 10, 3) becomes
        // (6, 20, 6).
        e->AddComponent<ih::BoxCollider>()->size = 2.0f * b.half;
    }
    // The first steps after creation do set-up work that an idle step does not, so two run
    // untimed, as in the backend's version.
    for (int i = 0; i < 2; ++i) physics->OnPhysicsStep(kStep);
    for (auto _ : state) physics->OnPhysicsStep(kStep);
    state.counters["colliders"] = physics->physics().colliderCount();
}

void BM_IdleStaticsBackend(benchmark::State& state) {
    PhysicsWorld world;
    for (const Box& b : Statics(static_cast<int>(state.range(0)))) {
        ih::ColliderDef d = ih::BoxDef(b.half);
        d.pose.position = b.centre;
        world.CreateCollider(ih::kStaticBody, d);
    }
    for (int i = 0; i < 2; ++i) world.Step(kStep);
    for (auto _ : state) world.Step(kStep);
    // Comparable with the same counter of BM_IdleStatics: equal numbers show that both sides step
    // the same boxes.
    state.counters["colliders"] = world.colliderCount();
}

BENCHMARK(BM_Raycast);
BENCHMARK(BM_BulletRayTest);
BENCHMARK(BM_RaycastStreet);
BENCHMARK(BM_BulletRayTestStreet);
BENCHMARK(BM_Linecast);
BENCHMARK(BM_BulletLine60);
BENCHMARK(BM_OverlapSphere);
BENCHMARK(BM_BulletOverlap20);
BENCHMARK(BM_BulletContactTest20);
// Arg becomes state.range(0), here the number of dropped boxes. The three step benchmarks need the
// same value for their times to be compared.
BENCHMARK(BM_Step)->Arg(200);
BENCHMARK(BM_BulletStep)->Arg(200);
BENCHMARK(BM_BulletStepAllAabbs)->Arg(200);
BENCHMARK(BM_IdleStatics)->Arg(1000)->Arg(20000);
BENCHMARK(BM_IdleStaticsBackend)->Arg(1000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();

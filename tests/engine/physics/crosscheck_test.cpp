// Our casts and overlaps against bare Bullet (rayTest, contactTest) on a random city of boxes,
// spheres, capsules and two-part bodies, built twice from the same description. Bullet's boxes
// get margin 0 so both sides mean the same sharp box.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "physics_test_util.h"

namespace ih {
namespace {

btVector3 Bt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
// Bullet's quaternion constructor takes x, y, z, w while glm's takes w first, so the parts are
// passed by name.
btTransform Bt(const Pose& p) {
    return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                       Bt(p.position));
}

class PhysicsCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed gives the same city on every run of a build, so a failing ray or query
        // number can be reproduced.
        std::mt19937 rng(1234);
        // All draws share one generator, so adding, removing or reordering a call changes
        // everything generated after it. Both worlds are built from the drawn values, not from
        // separate draws, so they still match.
        auto uni = [&](float a, float b) {
            return std::uniform_real_distribution<float>(a, b)(rng);
        };
        auto randomRotation = [&] {
            glm::quat q(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1));
            return glm::normalize(q);
        };
        auto place = [&](float y) { return glm::vec3(uni(-100, 100), y, uni(-100, 100)); };

        // Half a metre of half height centred at y -0.5 puts the top of the slab at y 0. It
        // reaches 110 m each way, the same range from which the tests draw their origins.
        AddStatic(BoxDef({110, 0.5f, 110}), test::At({0, -0.5f, 0}));
        for (int i = 0; i < 250; ++i) {
            glm::vec3 he(uni(0.5f, 6), uni(1, 20), uni(0.5f, 6));
            ColliderDef d = BoxDef(he, glm::vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
            // The centre sits at the half height plus -1 to 3, so before the random centre offset
            // an upright box ranges from sunk 1 m into the ground to floating 3 m above it.
            Pose p = test::At(place(he.y + uni(-1, 3)), uni(0, 360));
            // Every fifth box, 50 of the 250, is tilted freely instead of turned by a single
            // angle.
            if (i % 5 == 0) p.rotation = randomRotation();
            AddStatic(d, p);
        }
        for (int i = 0; i < 60; ++i)
            AddStatic(SphereDef(uni(0.5f, 4), {uni(-1, 1), 0, 0}),
                      Pose{place(uni(0, 25)), randomRotation()});
        for (int i = 0; i < 60; ++i) {
            float r = uni(0.3f, 2);
            // The height counts both end caps, so starting from 2 * r leaves a straight part of at
            // least 0.5 m.
            AddStatic(CapsuleDef(r, 2 * r + uni(0.5f, 8), {0, uni(-1, 1), 0}),
                      Pose{place(uni(0, 25)), randomRotation()});
        }
        for (int i = 0; i < 20; ++i) {
            ColliderDef a = BoxDef({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)});
            a.pose = Pose{{uni(-2, 2), 0, 0}, randomRotation()};
            ColliderDef b = i % 2 ? SphereDef(uni(0.5f, 2), {0, 1, 0})
                                  : CapsuleDef(0.5f, uni(1.5f, 4), {0, 0, 1});
            b.pose = Pose{{uni(2, 4), uni(-1, 1), 0}, randomRotation()};
            AddBody({a, b}, Pose{place(uni(1, 20)), randomRotation()});
        }
        bare_.updateAabbs();
        // Two steps move the statics into Bullet's fixed tree; the bodies stay in the dynamic
        // one, so both trees get walked.
        w_.Step(0.02f);
        w_.Step(0.02f);
    }

    // Both worlds get the collider; Bullet's object indexes into ids_.
    void AddStatic(ColliderDef d, Pose pose) {
        // The static body adds no transform of its own, so the collider's pose within it is also
        // its world pose.
        d.pose = pose;
        ColliderId id = w_.CreateCollider(kStaticBody, d);
        ASSERT_FALSE(id.IsNull());
        // The centre is an offset in the collider's own frame. Multiplying it on the right makes
        // it turn with the pose.
        btTransform t = Bt(pose) * btTransform(btQuaternion::getIdentity(), Bt(d.center));
        // The index is read before the push below, so it is the slot this collider is about to
        // take. ids_ and parts_ must grow together, since one index serves both.
        AddBare(BareShape(d), t, static_cast<int>(ids_.size()));
        ids_.push_back(id);
        parts_.push_back({d, t});
    }

    void AddBody(const std::vector<ColliderDef>& parts, Pose pose) {
        BodyDef bd;
        // A kinematic body does not fall during the two steps in SetUp, so it stays where its bare
        // twin was placed.
        bd.type = BodyType::Kinematic;
        bd.pose = pose;
        BodyId body = w_.CreateBody(bd);
        auto compound = std::make_unique<btCompoundShape>();
        // The parts take consecutive slots and the Bullet object stores only the first. The 371
        // statics come before, so the first body has index 371 and its child 1 is found at 372.
        // The children must be added in the same order as the ids.
        int first = static_cast<int>(ids_.size());
        for (const ColliderDef& d : parts) {
            ids_.push_back(w_.CreateCollider(body, d));
            btTransform child = Bt(d.pose) * btTransform(btQuaternion::getIdentity(), Bt(d.center));
            compound->addChildShape(child, BareShape(d));
            parts_.push_back({d, Bt(pose) * child});
        }
        // The pointer is taken before the move, which empties compound; shapes_ owns the shape
        // from then on.
        btCollisionShape* shape = compound.get();
        shapes_.push_back(std::move(compound));
        AddBare(shape, Bt(pose), first);
    }

    // The shape is handed to shapes_ and a plain pointer comes back. It stays valid as the vector
    // grows, because only the owning pointers move, not the shapes.
    btCollisionShape* BareShape(const ColliderDef& d) {
        std::unique_ptr<btCollisionShape> s;
        switch (d.shape) {
            case ShapeType::Box: {
                auto box = std::make_unique<btBoxShape>(Bt(d.halfExtents));
                box->setMargin(0.0f);
                s = std::move(box);
                break;
            }
            case ShapeType::Sphere:
                s = std::make_unique<btSphereShape>(d.radius);
                break;
            case ShapeType::Capsule:
                // Bullet wants the distance between the cap centres, ours is the full height:
                // radius 0.5 and height 4 give 3.
                s = std::make_unique<btCapsuleShape>(d.radius, d.height - 2 * d.radius);
                break;
        }
        shapes_.push_back(std::move(s));
        return shapes_.back().get();
    }

    void AddBare(btCollisionShape* shape, const btTransform& t, int index) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(t);
        o->setUserIndex(index);
        bare_.addCollisionObject(o.get());
        objects_.push_back(std::move(o));
    }

    // Index into ids_ of the collider behind a Bullet object (child: compound child or -1).
    size_t IndexOf(const btCollisionObject* o, int child) const {
        // A plain shape has child -1, which must add 0 and not step back to the previous collider.
        return static_cast<size_t>(o->getUserIndex() + std::max(child, 0));
    }

    // Expects an id made by this fixture; any other gives ids_.size(), which is not a usable
    // index.
    size_t IndexOf(ColliderId id) const {
        return static_cast<size_t>(std::find(ids_.begin(), ids_.end(), id) - ids_.begin());
    }

    // Signed distance of a world point from collider i's surface (negative inside), written
    // out here independently of the backend.
    float Residual(size_t i, const btVector3& world) const {
        const ColliderDef& d = parts_[i].def;
        // In the shape's own frame the centre is at the origin, so the formulas below need no
        // offset.
        btVector3 p = parts_[i].world.invXform(world);
        switch (d.shape) {
            case ShapeType::Box: {
                // q is how far the point lies beyond each pair of faces. For half extents of 1,
                // the point (1.5, 0, 0) gives q (0.5, -1, -1) and a distance of 0.5. The point
                // (0.9, 0, 0) gives -0.1, the way to the nearest face.
                btVector3 q = p.absolute() - Bt(d.halfExtents);
                btVector3 outside(std::max(q.x(), 0.0f), std::max(q.y(), 0.0f),
                                  std::max(q.z(), 0.0f));
                return outside.length() + std::min(std::max({q.x(), q.y(), q.z()}), 0.0f);
            }
            case ShapeType::Sphere:
                return p.length() - d.radius;
            case ShapeType::Capsule: {
                // Distance to the nearest point of the axis, less the radius. With height 4 and
                // radius 0.5 the axis ends at 1.5, so the point (0, 3, 0) is 1 m away.
                float hh = d.height * 0.5f - d.radius;
                float y = std::clamp(p.y(), -hh, hh);
                return (p - btVector3(0, y, 0)).length() - d.radius;
            }
        }
        return 0.0f;
    }

    PhysicsWorld w_;
    std::vector<ColliderId> ids_;
    struct Part {
        ColliderDef def;
        btTransform world;  // of the shape itself, centre included
    };
    std::vector<Part> parts_;
    // The order of these four matters: members are built in declaration order, and the world takes
    // pointers to the three before it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld bare_{&dispatcher_, &broadphase_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// Closest hit with the compound child it came from.
struct ClosestWithChild : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        // For a compound Bullet passes the child index in m_triangleIndex; a plain convex shape
        // comes without shape info. Bullet calls this only for a hit nearer than the last, so
        // child ends up belonging to the closest one.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, worldNormal);
    }
};

TEST_F(PhysicsCrossCheck, RaycastAgreesWithRayTest) {
    std::mt19937 rng(99);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const QueryFilter all{kAllLayers, true};
    std::vector<ColliderId> inside;
    int compared = 0, hits = 0, mismatches = 0;
    while (compared < 400) {
        glm::vec3 o(uni(-110, 110), uni(0.5f, 30), uni(-110, 110));
        // Skipped before the count goes up, so a rejected origin costs nothing and 400 rays are
        // still compared.
        if (w_.OverlapSphere(o, 0.01f, inside, all) > 0) continue;  // rays from inside differ
        glm::vec3 d = glm::normalize(glm::vec3(uni(-1, 1), uni(-0.3f, 0.3f), uni(-1, 1)));
        // Odd rays are unlimited, even ones get 5 to 100 m, so hits beyond the limit are tested
        // too.
        float maxDistance = compared % 2 ? INFINITY : uni(5, 100);
        ++compared;

        // Bullet needs a finite end point, and 1000 m is far longer than any way across the city.
        float bareLength = std::isinf(maxDistance) ? 1000.0f : maxDistance;
        btVector3 from = Bt(o), to = Bt(o + d * bareLength);
        ClosestWithChild cb(from, to);
        bare_.rayTest(from, to, cb);
        auto ours = w_.Raycast(o, d, maxDistance, all);

        if (!ours && !cb.hasHit()) continue;
        std::string why;
        // The fraction runs over the whole segment, so 0.05 of 1000 m is 50 m. Without a hit it
        // stays at 1 and means nothing, hence the hasHit checks before each use.
        float bareDistance = cb.m_closestHitFraction * bareLength;
        // Bullet's cast may stop a few mm off the surface near edges, with the normal of its
        // last simplex; such a hit says nothing against ours.
        bool bareOff = cb.hasHit() && std::fabs(Residual(IndexOf(cb.m_collisionObject, cb.child),
                                                         cb.m_hitPointWorld)) > 1e-3f;
        if (ours) {
            ++hits;
            size_t i = IndexOf(ours->collider);
            // Our point has to lie within 1 mm of the collider we name, whatever Bullet says about
            // the ray.
            if (std::fabs(Residual(i, Bt(ours->point))) > 1e-3f)
                why = "our point is off our collider";
        }
        if (why.empty() && ours && cb.hasHit()) {
            // Bullet's cast stops within ~1 mm of the surface: along a grazing ray that is more.
            float slope = std::max(std::fabs(glm::dot(d, ours->normal)), 0.02f);
            // Head on, with slope 1, the two distances may differ by 12 mm. At the lowest slope of
            // 0.02 it is 0.01 + 0.1, or 11 cm.
            if (std::fabs(ours->distance - bareDistance) <= 0.01f + 0.002f / slope) {
                glm::vec3 bn(cb.m_hitNormalWorld.x(), cb.m_hitNormalWorld.y(),
                             cb.m_hitNormalWorld.z());
                // Normals are compared only on the same collider, since two that meet at an edge
                // can rightly give different ones. A dot product of 0.99 allows about 8 degrees.
                if (ours->collider == ids_[IndexOf(cb.m_collisionObject, cb.child)] && !bareOff &&
                    glm::dot(ours->normal, bn) < 0.99f)
                    why = "normals differ";
                // Distance and normal agree, so the ray is done. If the distances differ, why is
                // still empty and the block below decides who is at fault.
                if (why.empty()) continue;
            }
        }
        if (why.empty()) {
            // Rays that both sides miss were skipped above, so when this is false we do have a hit
            // and ours can be dereferenced.
            bool bareNearer = cb.hasHit() && (!ours || bareDistance < ours->distance);
            if (bareNearer) {
                if (!bareOff) why = "we missed a hit";
            } else {
                // Ours is nearer or Bullet has none: fine only for a graze, where 5 cm further
                // along the ray is still barely inside.
                size_t i = IndexOf(ours->collider);
                // More than 2 mm deep after 5 cm means the ray really enters the collider, so
                // Bullet should have seen it.
                if (Residual(i, Bt(ours->point + d * 0.05f)) < -2e-3f)
                    why = "Bullet missed our hit";
            }
        }
        // Every mismatch is counted but only the first five are printed; the count goes up only
        // when there is a reason to report.
        if (!why.empty() && ++mismatches <= 5)
            ADD_FAILURE() << "ray " << compared << ": " << why << "; ours "
                          << (ours ? ours->distance : -1.0f) << ", Bullet "
                          << (cb.hasHit() ? bareDistance : -1.0f);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(hits, 200);  // the city is dense enough to make this a real test
}

// Every touched collider with its signed distance (negative: penetration).
struct Touches : btCollisionWorld::ContactResultCallback {
    // Must be set before contactTest runs, as the callback uses it to tell the probe from the
    // object it touches.
    const btCollisionObject* query;
    std::map<std::pair<int, int>, float> distance;  // (object index, child) -> min distance
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet may pass the pair in either order, so the other object and its child index are
        // picked to match.
        bool queryIs0 = w0->getCollisionObject() == query;
        const btCollisionObject* other =
            queryIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        int child = other->getCollisionShape()->isCompound() ? (queryIs0 ? i1 : i0) : -1;
        auto key = std::make_pair(other->getUserIndex(), child);
        auto it = distance.find(key);
        // One pair can yield several contact points; the smallest distance, the deepest one, is
        // kept.
        if (it == distance.end() || cp.getDistance() < it->second) distance[key] = cp.getDistance();
        return 0;
    }
};

TEST_F(PhysicsCrossCheck, OverlapSphereAgreesWithContactTest) {
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const QueryFilter all{kAllLayers, true};
    std::vector<ColliderId> ours;
    int mismatches = 0, found = 0;
    for (int q = 0; q < 300; ++q) {
        glm::vec3 c(uni(-110, 110), uni(0, 25), uni(-110, 110));
        // Every third query uses a large sphere of 6 to 25 m, which takes in many colliders at
        // once.
        float r = q % 3 ? uni(0.5f, 6) : uni(6, 25);
        w_.OverlapSphere(c, r, ours, all);
        found += static_cast<int>(ours.size());

        btSphereShape sphere(r);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(c)));
        Touches t;
        t.query = &probe;
        bare_.contactTest(&probe, t);

        // The slot index alone is enough as a key, because no collider is destroyed during the
        // test and so no slot is reused.
        std::map<uint32_t, float> bare;  // our slot index -> Bullet's distance
        for (auto& [key, dist] : t.distance) {
            ColliderId id = ids_[static_cast<size_t>(key.first + std::max(key.second, 0))];
            bare[id.index] = dist;
        }
        for (ColliderId id : ours) {
            auto it = bare.find(id.index);
            // Both directions leave 1 cm of slack. A collider we report fails only if Bullet has
            // no contact or a gap above 1 cm, and one we leave out only if Bullet sees it more
            // than 1 cm deep.
            if (it == bare.end() || it->second > 0.01f) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << "query " << q << ": we touch " << id.index
                                  << ", Bullet does not";
            }
        }
        for (const auto& [slot, dist] : bare) {
            uint32_t index = slot;  // lambdas may not capture bindings (clang 14)
            bool inOurs = std::any_of(ours.begin(), ours.end(),
                                      [&](ColliderId id) { return id.index == index; });
            if (!inOurs && dist < -0.01f && ++mismatches <= 5)
                ADD_FAILURE() << "query " << q << ": Bullet touches " << index << " by " << -dist
                              << ", we do not";
        }
    }
    EXPECT_EQ(mismatches, 0);
    // An average of more than two touches per query, so agreement cannot come from spheres in
    // empty air.
    EXPECT_GT(found, 600);
}

}  // namespace
}  // namespace ih

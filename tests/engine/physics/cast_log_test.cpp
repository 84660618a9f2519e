// The log of the last entity-level casts: what each keeps, order, wrap-around.
#include <gtest/gtest.h>

#include "physics_scene.h"

namespace ih {
namespace {

using test::PhysicsScene;

// Each component is compared on its own with an absolute tolerance of 1e-4, so a failure names the
// axis that is off.
void ExpectVec(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(CastLogRing, KeepsTheNewestInOrderAcrossWrapAround) {
    CastLog log;
    EXPECT_EQ(log.size(), 0);
    // Five more than the ring holds, so the writes wrap and overwrite the first five entries.
    const int n = CastLog::kCapacity + 5;
    for (int i = 0; i < n; ++i) {
        log.Record(Vec3(float(i), 0, 0), Vec3(float(i), 1, 0), i % 2 == 0);
        ASSERT_EQ(log.size(), std::min(i + 1, CastLog::kCapacity));
        EXPECT_EQ(log[log.size() - 1].from.x, float(i));  // newest last
    }
    EXPECT_EQ(log.total(), uint64_t(n));
    for (int i = 0; i < log.size(); ++i) {
        // Index 0 maps to record 5 and the last index to record n - 1, wherever the entries sit
        // inside the ring.
        const int recorded = n - CastLog::kCapacity + i;  // the oldest five are gone
        EXPECT_EQ(log[i].from.x, float(recorded));
        EXPECT_EQ(log[i].to.y, 1.0f);
        EXPECT_EQ(log[i].hit, recorded % 2 == 0);
    }
    log.Clear();
    EXPECT_EQ(log.size(), 0);
    // Clear ran on a wrapped ring, so a leftover start offset or count would show up here as a
    // wrong size or a wrong log[0].
    log.Record(Vec3(7), Vec3(8), true);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].from, Vec3(7));
}

// A box at z 10 (faces at 9.5 and 10.5) in front of the origin.
class CastLogScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        Box("Target", {0, 0, 10});
    }
    const CastLog& log() const { return system->casts(); }
};

TEST_F(CastLogScene, KeepsHitPointsAndFullLengthMisses) {
    Raycast(world, {0, 0, 0}, {0, 0, 2});        // hit, direction not unit
    Raycast(world, {5, 0, 0}, {0, 0, 1}, 4.0f);  // miss, limited
    Raycast(world, {5, 0, 0}, {0, 0, -3});       // miss, unlimited
    Linecast(world, {0, 0, 20}, {0, 0, 0});      // hit from the far side
    Linecast(world, {3, 0, 0}, {3, 0, 20});      // miss
    Raycast(world, {0, 0, 0}, {0, 0, 1}, 5.0f);  // falls short
    ASSERT_EQ(log().size(), 6);
    struct Want {
        Vec3 from, to;
        bool hit;
    };
    // A hit ends on the face it struck, a miss at the end of its reach. The unlimited miss was
    // cast along (0, 0, -3) but ends exactly kUnboundedLength away, so the direction is normalised
    // before it is scaled.
    const Want want[] = {
        {{0, 0, 0}, {0, 0, 9.5f}, true},
        {{5, 0, 0}, {5, 0, 4}, false},
        {{5, 0, 0}, {5, 0, -CastLog::kUnboundedLength}, false},
        {{0, 0, 20}, {0, 0, 10.5f}, true},
        {{3, 0, 0}, {3, 0, 20}, false},
        {{0, 0, 0}, {0, 0, 5}, false},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectVec(log()[i].from, want[i].from);
        ExpectVec(log()[i].to, want[i].to);
        EXPECT_EQ(log()[i].hit, want[i].hit);
    }
}

TEST_F(CastLogScene, EntityCastsWrapAroundAndSkipRefusedOnes) {
    const int n = CastLog::kCapacity + 3;
    // Only the cast at x 0 meets the box, and it is among the three overwritten, so the oldest
    // entry left is the miss at x 3.
    for (int i = 0; i < n; ++i) Linecast(world, {float(i), 0, 0}, {float(i), 0, 20});
    ASSERT_EQ(log().size(), CastLog::kCapacity);
    EXPECT_EQ(log()[0].from.x, 3.0f);
    EXPECT_EQ(log()[CastLog::kCapacity - 1].from.x, float(n - 1));
    EXPECT_TRUE(log()[0].hit == false && log()[CastLog::kCapacity - 1].hit == false);

    fixtures::LogCapture warnings;
    warnings.ExpectErrors();
    Raycast(world, {0, 0, 0}, {0, 0, 0});          // no direction
    Raycast(world, {0, 0, 0}, {0, 0, 1}, NAN);     // no distance
    Linecast(world, {0, 0, 0}, {0, 0, INFINITY});  // no end
    OverlapSphere(world, {0, 0, 10}, 2.0f);        // not a cast
    EXPECT_GE(warnings.Problems(), 1);
    // The ring is already full, so its size could not reveal an extra entry; the running total
    // can.
    EXPECT_EQ(log().total(), uint64_t(n));
    EXPECT_EQ(log()[CastLog::kCapacity - 1].from.x, float(n - 1));
}

}  // namespace
}  // namespace ih

// Contact and trigger events, stepped for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics_test_util.h"

namespace ih {
namespace {

using test::At;
using test::DynamicBody;

// Every event of a run, in order.
struct Recorder {
    std::vector<PhysicsEvent> all;
    void Step(PhysicsWorld& w, float seconds, float dt = 0.02f) {
        // Rounded, not truncated: a float quotient such as 1.5 / 0.02 may land a hair under 75,
        // and truncation would then lose a step.
        int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) {
            w.Step(dt);
            // Copied out after each step, since Events() speaks for the latest step alone; a list
            // read once at the end would miss the earlier begins and ends.
            all.insert(all.end(), w.Events().begin(), w.Events().end());
        }
    }
    int Count(EventKind kind) const {
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [&](auto& e) { return e.kind == kind; }));
    }
    // The result points into `all`, so a later Step or clear() can leave it dangling. It is null
    // when no event has that kind, so the tests assert a count or the pointer itself before they
    // dereference it.
    const PhysicsEvent* First(EventKind kind) const {
        for (const PhysicsEvent& e : all)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

// Matches the pair in either order, because a and b are ordered by id and not by which collider is
// the trigger or the mover.
bool Names(const PhysicsEvent& e, ColliderId x, ColliderId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

// The bottom of the box starts 0.5 above the ground, a fall of about 0.32 s, so 1.5 s leaves time
// to come to rest. The many steps of resting contact after the landing must not report a second
// begin.
TEST(PhysicsEvents, DroppedBoxBeginsOnceAndEndsOnceWhenLifted) {
    PhysicsWorld w;
    ColliderId ground = test::Ground(w);
    BodyId box = DynamicBody(w, {0, 1.0f, 0});
    ColliderDef def = BoxDef({0.5f, 0.5f, 0.5f});
    def.userData = 77;
    ColliderId boxCol = w.CreateCollider(box, def);
    Recorder rec;
    rec.Step(w, 1.5f);
    EXPECT_NEAR(w.GetPose(box).position.y, 0.5f, 0.02f);
    ASSERT_EQ(rec.Count(EventKind::ContactBegin), 1);
    EXPECT_EQ(rec.Count(EventKind::ContactEnd), 0);

    // A reference into rec.all, good only until the next rec.Step, which may reallocate the
    // vector.
    const PhysicsEvent& begin = *rec.First(EventKind::ContactBegin);
    EXPECT_EQ(begin.a, ground);  // created first: the lower id
    EXPECT_EQ(begin.b, boxCol);
    EXPECT_EQ(begin.userDataB, 77u);
    ASSERT_GE(begin.pointCount, 1);
    for (int i = 0; i < begin.pointCount; ++i) {
        EXPECT_NEAR(begin.points[i].position.y, 0.0f, 0.05f);
        EXPECT_NEAR(begin.points[i].normal.y, -1.0f, 1e-3f);  // from b (the box) towards a
    }

    // With no gravity and no leftover velocity the box hangs at y = 5, so the pair can end but has
    // no way to begin again.
    w.SetUseGravity(box, false);
    w.SetVelocity(box, {0, 0, 0});
    w.SetPose(box, At({0, 5, 0}));
    rec.Step(w, 0.5f);
    // The recorder was not cleared, so 1 here means that the second run added no begin.
    EXPECT_EQ(rec.Count(EventKind::ContactBegin), 1);
    ASSERT_EQ(rec.Count(EventKind::ContactEnd), 1);
    EXPECT_TRUE(Names(*rec.First(EventKind::ContactEnd), ground, boxCol));
    EXPECT_EQ(rec.Count(EventKind::TriggerEnter), 0);
}

TEST(PhysicsEvents, TriggerFiresForABodyAndDoesNotStopIt) {
    PhysicsWorld w;
    ColliderId trigger = test::StaticBox(w, {0, 5, 0}, {2, 1, 2}, 0, /*trigger=*/true);
    // Static pairs never report: a trigger in a wall, two walls crossing.
    ColliderId wall = test::StaticBox(w, {3, 5, 0}, {2, 1, 2});
    // Spans x 2 to 4 and y 5 to 7, which crosses the wall at x 1 to 5 and y 4 to 6. The wall also
    // reaches into the trigger between x = 1 and 2, while the ball, at x -0.5 to 0.5, misses both
    // solids.
    test::StaticBox(w, {3, 6, 0}, {1, 1, 1});
    BodyId ball = DynamicBody(w, {0, 10, 0});
    ColliderId ballCol = w.CreateCollider(ball, SphereDef(0.5f));
    Recorder rec;
    rec.Step(w, 1.5f);

    ASSERT_EQ(rec.Count(EventKind::TriggerEnter), 1);
    ASSERT_EQ(rec.Count(EventKind::TriggerExit), 1);
    EXPECT_TRUE(Names(*rec.First(EventKind::TriggerEnter), trigger, ballCol));
    EXPECT_TRUE(Names(*rec.First(EventKind::TriggerExit), trigger, ballCol));
    EXPECT_EQ(rec.Count(EventKind::ContactBegin), 0);
    for (const PhysicsEvent& e : rec.all) EXPECT_FALSE(e.a == wall || e.b == wall);
    // Free fall all the way through: 10 - 0.5·g·1.5².
    EXPECT_NEAR(w.GetPose(ball).position.y, 10.0f - 0.5f * 9.81f * 2.25f, 0.3f);
    // Velocity can be held tighter than position: 75 steps of 9.81 · 0.02 add up to 14.715 as the
    // formula says, whereas moving y in discrete steps falls about 0.15 further than the
    // continuous curve.
    EXPECT_NEAR(w.Velocity(ball).y, -9.81f * 1.5f, 0.05f);
}

// The trigger spans x 4 to 6 and the box has half size 0.5, so it overlaps from about x = 3.5 to
// 6.5, and the walk to x = 10 covers both the enter and the exit. The floor lies under the whole
// path.
TEST(PhysicsEvents, KinematicBodyEntersStaticTriggerButTouchesNoStatic) {
    PhysicsWorld w;
    ColliderId trigger = test::StaticBox(w, {5, 0, 0}, {1, 1, 1}, 0, true);
    test::StaticBox(w, {0, -1, 0}, {10, 0.5f, 10});  // the kinematic box grazes this floor
    BodyId k = test::KinematicBody(w, {0, 0, 0});
    ColliderId kc = w.CreateCollider(k, BoxDef({0.5f, 0.5f, 0.5f}));
    Recorder rec;
    for (int i = 1; i <= 50; ++i) {
        // One target per step: the 0.02 s below is a single step, so the box advances 0.2 at a
        // time and cannot jump over the trigger.
        w.MoveKinematic(k, At({0.2f * i, 0, 0}));
        rec.Step(w, 0.02f);
    }
    ASSERT_EQ(rec.Count(EventKind::TriggerEnter), 1);
    EXPECT_TRUE(Names(*rec.First(EventKind::TriggerEnter), trigger, kc));
    EXPECT_EQ(rec.Count(EventKind::TriggerExit), 1);
    EXPECT_EQ(rec.Count(EventKind::ContactBegin), 0);
}

// The trigger sphere reaches the ground with the body at y = 1.5, the solid one at y = 0.5, so the
// enter must come some steps before the contact.
TEST(PhysicsEvents, TriggerOnABodyFollowsItAndIgnoresItsOwnBody) {
    PhysicsWorld w;
    ColliderId ground = test::Ground(w);
    BodyId b = DynamicBody(w, {0, 4, 0});
    ColliderId solid = w.CreateCollider(b, SphereDef(0.5f));
    ColliderDef sense = SphereDef(1.5f);
    sense.isTrigger = true;
    ColliderId trigger = w.CreateCollider(b, sense);
    Recorder rec;
    rec.Step(w, 2.0f);

    EXPECT_NEAR(w.GetPose(b).position.y, 0.5f, 0.02f);  // rests on the solid, not the trigger
    for (const PhysicsEvent& e : rec.all) EXPECT_FALSE(Names(e, solid, trigger));
    const PhysicsEvent* enter = rec.First(EventKind::TriggerEnter);
    const PhysicsEvent* begin = rec.First(EventKind::ContactBegin);
    ASSERT_TRUE(enter && begin);
    EXPECT_TRUE(Names(*enter, ground, trigger));
    EXPECT_TRUE(Names(*begin, ground, solid));
    // Both pointers lead into the same vector, so the differences are positions in the recorded
    // order.
    EXPECT_LT(enter - rec.all.data(), begin - rec.all.data());  // the bigger sphere first
    EXPECT_EQ(rec.Count(EventKind::TriggerEnter), 1);
    // At rest the trigger still reaches down to y = -1, well into the ground, so its pair has not
    // ended.
    EXPECT_EQ(rec.Count(EventKind::TriggerExit), 0);
    // The trigger is where the body is, for queries too.
    auto hit = w.Raycast({-5, 0.5f, 0}, {1, 0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, trigger);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
}

TEST(PhysicsEvents, CompoundChildThatTouchesIsNamed) {
    PhysicsWorld w;
    ColliderId ground = test::Ground(w);
    BodyId b = DynamicBody(w, {0, 2, 0});
    ColliderId left = w.CreateCollider(b, BoxDef({0.5f, 0.5f, 0.5f}, {-1, 0, 0}));
    // Its bottom is 1.1 below the body's origin against 0.5 for the left box, so it lands first,
    // after a fall of 0.9 from y = 2 that takes about 0.43 s of the 0.6 s run.
    ColliderId right = w.CreateCollider(b, BoxDef({0.5f, 0.5f, 0.5f}, {1, -0.6f, 0}));
    Recorder rec;
    rec.Step(w, 0.6f);
    const PhysicsEvent* first = rec.First(EventKind::ContactBegin);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Names(*first, ground, right));
    for (const PhysicsEvent& e : rec.all) EXPECT_FALSE(Names(e, left, right));
}

TEST(PhysicsEvents, SeveralLandingsComeSortedOnePerPair) {
    PhysicsWorld w;
    test::Ground(w);
    std::vector<ColliderId> boxes;
    for (int i = 0; i < 6; ++i) {
        // Positions run from x = 15 down to 0 in creation order, so sorting by place would not
        // pass for sorting by id. The gap of 3 keeps the unit boxes apart, and the equal height
        // makes them land in the same step.
        BodyId b = DynamicBody(w, {3.0f * (5 - i), 0.8f, 0});
        boxes.push_back(w.CreateCollider(b, BoxDef({0.5f, 0.5f, 0.5f})));
    }
    bool sawMany = false;
    int begins = 0;
    for (int i = 0; i < 50; ++i) {
        w.Step(0.02f);
        const auto& ev = w.Events();
        // Kind first, then a, then b. Duplicates would still count as sorted, which is why the
        // total of begins is checked as well.
        auto less = [](const PhysicsEvent& x, const PhysicsEvent& y) {
            if (x.kind != y.kind) return x.kind < y.kind;
            if (!(x.a == y.a)) return x.a < y.a;
            return x.b < y.b;
        };
        EXPECT_TRUE(std::is_sorted(ev.begin(), ev.end(), less));
        for (const PhysicsEvent& e : ev) {
            EXPECT_TRUE(e.a < e.b);
            begins += e.kind == EventKind::ContactBegin;
        }
        sawMany |= ev.size() > 1;
    }
    EXPECT_TRUE(sawMany);
    EXPECT_EQ(begins, 6);
}

// Neither change is reported when it is made; the following step emits both endings. The ids and
// user data must therefore still be known after the collider is gone.
TEST(PhysicsEvents, DisablingOrDestroyingEndsPairsOnTheNextStep) {
    PhysicsWorld w;
    ColliderId ground = test::Ground(w);
    BodyId a = DynamicBody(w, {0, 0.5f, 0});
    ColliderId ac = w.CreateCollider(a, BoxDef({0.5f, 0.5f, 0.5f}));
    BodyId b = DynamicBody(w, {5, 0.5f, 0});
    ColliderDef bd = BoxDef({0.5f, 0.5f, 0.5f});
    bd.userData = 9;
    ColliderId bc = w.CreateCollider(b, bd);
    // Covers x -2 to 2, so it holds box a but not box b at x = 5. The ground overlaps it too, yet
    // adds no enter, as both are static.
    ColliderId trig = test::StaticBox(w, {0, 0.5f, 0}, {2, 2, 2}, 0, true);
    Recorder rec;
    rec.Step(w, 0.2f);
    ASSERT_EQ(rec.Count(EventKind::ContactBegin), 2);
    ASSERT_EQ(rec.Count(EventKind::TriggerEnter), 1);

    rec.all.clear();
    w.SetColliderEnabled(trig, false);
    w.DestroyCollider(bc);
    rec.Step(w, 0.02f);
    ASSERT_EQ(rec.Count(EventKind::ContactEnd), 1);
    const PhysicsEvent& end = *rec.First(EventKind::ContactEnd);
    EXPECT_TRUE(Names(end, ground, bc));
    // The user data sits on the same side of the event as the destroyed collider, whichever side
    // that is.
    EXPECT_EQ(end.a == bc ? end.userDataA : end.userDataB, 9u);
    ASSERT_EQ(rec.Count(EventKind::TriggerExit), 1);
    EXPECT_TRUE(Names(*rec.First(EventKind::TriggerExit), trig, ac));

    // Re-enabled: the pair begins again; b (no collider now) falls.
    rec.all.clear();
    w.SetColliderEnabled(trig, true);
    // Half a second drops b by at least 1.23, from 0.5 to below -0.7, as it has nothing left to
    // rest on. Box a stays in contact with the ground, hence no end.
    rec.Step(w, 0.5f);
    EXPECT_EQ(rec.Count(EventKind::TriggerEnter), 1);
    EXPECT_EQ(rec.Count(EventKind::ContactEnd), 0);
    EXPECT_LT(w.GetPose(b).position.y, -0.5f);
}

// The three boxes stand at x = 0, 2 and -2 so that they cannot touch one another. A free fall of 1
// s covers about 4.9, far past the -2 limit, while a caught box rests at 0.5.
TEST(PhysicsEvents, DisabledColliderDoesNotCollideUntilReenabled) {
    PhysicsWorld w;
    ColliderId floor = test::StaticBox(w, {0, -0.5f, 0}, {5, 0.5f, 5});
    w.SetColliderEnabled(floor, false);
    BodyId first = DynamicBody(w, {0, 1, 0});
    w.CreateCollider(first, BoxDef({0.5f, 0.5f, 0.5f}));
    test::StepFor(w, 1.0f);
    EXPECT_LT(w.GetPose(first).position.y, -2.0f);

    // The first box is already well below the floor, so the floor's return does not affect it.
    w.SetColliderEnabled(floor, true);
    BodyId second = DynamicBody(w, {2, 1, 0});
    w.CreateCollider(second, BoxDef({0.5f, 0.5f, 0.5f}));
    test::StepFor(w, 1.0f);
    EXPECT_NEAR(w.GetPose(second).position.y, 0.5f, 0.02f);

    // A disabled solid on a body: the body falls through the floor.
    BodyId third = DynamicBody(w, {-2, 1, 0});
    ColliderId tc = w.CreateCollider(third, BoxDef({0.5f, 0.5f, 0.5f}));
    w.SetColliderEnabled(tc, false);
    test::StepFor(w, 1.0f);
    EXPECT_LT(w.GetPose(third).position.y, -2.0f);
}

}  // namespace
}  // namespace ih

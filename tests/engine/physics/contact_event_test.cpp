// Contact and trigger events delivered to the behaviours of both entities.
#include <gtest/gtest.h>

#include "physics_scene.h"

namespace ih {
namespace {

using test::EventLog;
using test::PhysicsScene;

// The four pointers stay null until DropBox fills them. They are plain pointers, so a test that
// destroys the crate has to watch it through a Ref instead.
class ContactEvents : public PhysicsScene {
protected:
    // A box dropped from 2 m on the ground; both carry an EventLog.
    void DropBox() {
        ground = Ground();
        groundLog = ground->AddComponent<EventLog>();
        crate = Body("Crate", {0, 2, 0});
        crateLog = crate->AddComponent<EventLog>();
    }
    Entity* ground = nullptr;
    Entity* crate = nullptr;
    EventLog* groundLog = nullptr;
    EventLog* crateLog = nullptr;
};

TEST_F(ContactEvents, ADroppedBoxStartsOnceAndEndsOnceOnBothEntities) {
    DropBox();
    Run(2.0f);
    ASSERT_EQ(crateLog->got.size(), 1u);
    EXPECT_EQ(crateLog->got[0].what, "start");
    EXPECT_EQ(crateLog->got[0].other, "Ground");
    ASSERT_EQ(groundLog->got.size(), 1u);
    EXPECT_EQ(groundLog->got[0].other, "Crate");

    const ContactInfo& c = crateLog->lastStart;
    // Each side gets the contact from its own point of view: the crate sees a normal of +y and a
    // velocity of about -5.4, the ground sees both with the opposite sign. The speed fits a fall
    // of 1.5 m, as sqrt(2 * 9.81 * 1.5) is about 5.4.
    EXPECT_GT(c.pointCount, 0);
    EXPECT_NEAR(c.points[0].normal.y, 1, 1e-3f) << "from the ground towards the crate";
    EXPECT_NEAR(c.points[0].position.y, 0, 0.05f);
    EXPECT_LT(c.relativeVelocity.y, -5.0f) << "it hit the ground at about 5.4 m/s";
    EXPECT_NEAR(groundLog->lastStart.points[0].normal.y, -1, 1e-3f);
    EXPECT_GT(groundLog->lastStart.relativeVelocity.y, 5.0f);

    crate->SetPosition({0, 5, 0});  // lifted by game code
    // In 0.1 s the crate falls only about 5 cm from its new height, so it cannot land again and
    // the start count has to stay at 1.
    Run(0.1f);
    EXPECT_EQ(crateLog->Count("end"), 1);
    EXPECT_EQ(groundLog->Count("end"), 1);
    EXPECT_EQ(crateLog->Count("start"), 1);
}

TEST_F(ContactEvents, ACompoundChildReportsToItselfAndToItsBody) {
    Ground();
    Entity* car = world.CreateEntity("Car");
    car->SetPosition({0, 2, 0});
    car->AddComponent<Rigidbody>();
    auto* carLog = car->AddComponent<EventLog>();
    // The wheel has a collider but no Rigidbody of its own, so its collider belongs to the car's
    // body. Both entities get the event, and thisCollider tells the car which child was touched.
    Entity* wheel = world.CreateEntity("Wheel", car);
    wheel->AddComponent<SphereCollider>();
    auto* wheelLog = wheel->AddComponent<EventLog>();
    Run(1.5f);
    EXPECT_EQ(wheelLog->Count("start"), 1);
    EXPECT_EQ(carLog->Count("start"), 1);
    EXPECT_EQ(carLog->lastStart.thisCollider, wheel->GetComponent<SphereCollider>());
}

TEST_F(ContactEvents, TriggerEntryForABodyButNotForTwoStatics) {
    Entity* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<EventLog>();
    // The post fills x 1 to 2, clear of the ball's path at x 0, so a zone event naming it could
    // only come from the static pair.
    Entity* post = Box("Post", {1.5f, 0, 0});  // static, inside the zone
    auto* postLog = post->AddComponent<EventLog>();
    Entity* ball = world.CreateEntity("Ball");
    ball->SetPosition({0, 3.5f, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    auto* ballLog = ball->AddComponent<EventLog>();
    // The zone spans y -2 to 2. After 0.6 s the ball has dropped about 1.8 m, from 3.5 to about
    // 1.7, so it is inside and has not left.
    Run(0.6f);  // falls into the zone
    ASSERT_EQ(zoneLog->got.size(), 1u);
    EXPECT_EQ(zoneLog->got[0].what, "enter");
    EXPECT_EQ(zoneLog->got[0].other, "Ball");
    ASSERT_EQ(ballLog->got.size(), 1u);
    EXPECT_EQ(ballLog->got[0].what, "enter");
    EXPECT_EQ(ballLog->got[0].other, "Zone");
    Run(1.0f);  // and out through the bottom
    EXPECT_EQ(zoneLog->Count("exit"), 1);
    EXPECT_EQ(ballLog->Count("exit"), 1);
    EXPECT_TRUE(postLog->got.empty()) << "two static colliders make no events";
}

enum class Act { Destroy, DestroyImmediate, Deactivate };

struct ActCase {
    const char* name;
    Act act;
};

class EventSurvival : public ContactEvents, public ::testing::WithParamInterface<ActCase> {};

// The ground's behaviour, delivered to first, gets rid of the crate inside its contact start.
TEST_P(EventSurvival, AHookGetsRidOfTheOtherEntity) {
    const ActCase& c = GetParam();
    DropBox();
    // The Refs turn false once their target is gone, which lets the test ask about the crate after
    // Run without touching a dead pointer.
    Ref<Entity> crateRef(crate);
    Ref<EventLog> crateLogRef(crateLog);
    std::vector<test::Received> crateGot;
    // The log dies with the crate, so what it receives is also written to this vector, which
    // outlives it.
    crateLog->mirror = &crateGot;
    groundLog->onStart = [&](Entity& other) {
        if (c.act == Act::Destroy)
            world.Destroy(&other);
        else if (c.act == Act::DestroyImmediate)
            world.DestroyImmediate(&other);
        else
            other.SetActive(false);
    };
    auto* second = ground->AddComponent<EventLog>();  // after the first on the same entity
    Run(2.0f);
    EXPECT_EQ(groundLog->Count("start"), 1);
    // With DestroyImmediate the crate is gone before the second behaviour's turn, so it hears
    // nothing. In the other two cases the crate still exists during delivery and the second
    // behaviour gets its start.
    EXPECT_EQ(second->Count("start"), c.act == Act::DestroyImmediate ? 0 : 1);
    if (c.act == Act::Deactivate) {
        ASSERT_TRUE(crateLogRef);
        EXPECT_EQ(crateLogRef->got.size(), 0u) << "an inactive entity gets nothing";
        EXPECT_EQ(groundLog->Count("end"), 1) << "its collider left the world";
        // Back on where it was, it falls and touches again.
        groundLog->onStart = nullptr;
        // The crate was only deactivated, so the plain pointer is still valid. The hook had to be
        // cleared first, or the new start would deactivate the crate again.
        crate->SetActive(true);
        Run(2.0f);
        EXPECT_EQ(crateLogRef->Count("start"), 1);
    } else {
        EXPECT_FALSE(crateRef);
        EXPECT_FALSE(crateLogRef);
        // A deferred destroy leaves it its own start; nothing reaches it after that.
        ASSERT_EQ(crateGot.size(), c.act == Act::Destroy ? 1u : 0u);
        EXPECT_EQ(groundLog->Count("end"), 0) << "a destroyed collider is named in no event";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EventSurvival,
                         ::testing::Values(ActCase{"Destroy", Act::Destroy},
                                           ActCase{"DestroyImmediate", Act::DestroyImmediate},
                                           ActCase{"Deactivate", Act::Deactivate}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactEvents, ToggledOrReshapedWithinAStepMakesNoEndStartPair) {
    DropBox();
    Run(1.5f);
    ASSERT_EQ(crateLog->Count("start"), 1);
    auto* box = crate->GetComponent<BoxCollider>();
    // No step runs between these calls, so the simulation sees only their net result. The taller
    // box reaches 1 cm further down (half height 0.51 instead of 0.50), so it still touches the
    // ground and the contact carries on.
    box->SetEnabled(false);
    box->SetEnabled(true);
    box->SetSize({1, 1.02f, 1});
    Run(0.5f);
    EXPECT_EQ(crateLog->Count("start"), 1);
    EXPECT_EQ(crateLog->Count("end"), 0);
    EXPECT_EQ(groundLog->Count("end"), 0);
}

}  // namespace
}  // namespace ih

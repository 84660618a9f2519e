// Bombs, self-destructing props, the timed removal and the enable/disable relays, on real
// physics contacts and the scene's named-event registry.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/named_events.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/guard_world.h"
#include "player/bomb_bay.h"
#include "player/explosions.h"
#include "player/timed_behaviours.h"

namespace guardtest {
namespace {

// Counts the "TakeDamage" messages with an int that reach its object.
class HitCounter : public ih::Component {
    IH_OBJECT(HitCounter, ih::Component)
public:
    // Describe gives each method the name it is called by: "TakeDamage" for messages and for the
    // relays' "op" entries in scene JSON, "Count" for a relay op without an argument.
    static void Describe(ih::TypeBuilder<HitCounter>& t) {
        t.Op("TakeDamage", &HitCounter::TakeDamage).Op("Count", &HitCounter::Count);
    }
    // A list rather than a sum, so a test sees how often, how hard and in what order its object
    // was hit: two hits of 50 would not pass for one of 100.
    std::vector<int32_t> received;
    int32_t calls = 0;
    void TakeDamage(int32_t d) { received.push_back(d); }
    void Count() { ++calls; }
};

// Fixture for the bombs: on top of GuardWorld's scene loading, stepping and log queries it
// supplies the Bomb and Boom templates, boxes that record hits and a way to drop a bomb.
class Explosions : public GuardWorld {
protected:
    Explosions() {
        // The bomb refers to its explosion by the id "blast", a child that starts inactive. Tests
        // read that child's activeSelf as the sign that the bomb has gone off. Copies of Boom are
        // counted by name in Props.
        templates = {{"Bomb", R"({"entities": [{"name": "Bomb", "components": [
                         {"type": "SphereCollider", "radius": 0.3}, {"type": "Rigidbody", "mass": 20},
                         {"type": "bombExplosionScript", "bombExplosion": "blast"}],
                       "children": [{"id": "blast", "name": "Blast", "active": false}]}]})"},
                     {"Boom", SimpleTemplate("Boom", "")}};
    }
    void SetUp() override {
        // Registered before a scene is loaded, as the relay test creates a HitCounter from its
        // type name in JSON.
        ih::Types().Add<HitCounter>();
        GuardWorld::SetUp();
    }
    ih::Entity* Target(const std::string& name, const ih::Vec3& at) {
        ih::Entity* e = world->CreateEntity(name);
        e->SetPosition(at);
        // A cube of side 1 centred on `at`: with y at 0.5 its underside is at height 0, and its
        // faces lie half a unit nearer or farther than `at`.
        auto* box = e->AddComponent<ih::BoxCollider>();
        box->size = ih::Vec3(1);
        e->AddComponent<HitCounter>();
        return e;
    }
    // The Ref turns false once the bomb is destroyed, so a test can wait for `!bomb`, which a raw
    // pointer would not allow.
    ih::Ref<ih::Entity> Drop(const ih::Vec3& at) {
        return ih::Ref<ih::Entity>(world->Instantiate(*lib->FindTemplate("Bomb"), at, ih::Quat(1, 0, 0, 0)));
    }
    static std::vector<int32_t> Hits(ih::Entity* e) { return e->GetComponent<HitCounter>()->received; }
};

TEST_F(Explosions, ABombOnTheGroundHurtsWhatIsWithinTwentyUnitsOnceAndIsGoneTwoSecondsLater) {
    Load(BaseScene("", false, {0, 0, -38}));
    ih::Entity* near = Target("Near", {15, 0.5, 0});
    ih::Entity* edge = Target("Edge", {20.4f, 0.5, 0});  // its box reaches into the sphere
    // Edge's near face is at 20.4 - 0.5 = 19.9, inside a radius of 20 although its centre is not;
    // Far's is at 24.5, outside.
    ih::Entity* far = Target("Far", {25, 0.5, 0});
    auto bomb = Drop({0, 3, 0});
    ASSERT_TRUE(RunUntil(2, [&] { return bomb->Find("Blast")->activeSelf(); })) << "it lands and goes off";
    const double blast = world->time().time;
    EXPECT_EQ(Hits(near), std::vector<int32_t>{100});
    EXPECT_EQ(Hits(edge), std::vector<int32_t>{100});
    EXPECT_TRUE(Hits(far).empty());
    EXPECT_TRUE(Lines({{"ev", "explosion"}, {"by", "Bomb"}}).size() == 1u);
    ASSERT_TRUE(RunUntil(3, [&] { return !bomb; }));
    EXPECT_NEAR(world->time().time - blast, 2.0, 0.05);
    // Checked after the removal, so it covers the whole two seconds the bomb lay in contact with
    // the ground.
    EXPECT_EQ(Hits(near).size(), 1u) << "resting on the ground is one contact";
}

TEST_F(Explosions, ABombOnThePlayerDoesNothing) {
    Load(BaseScene("", false, {0, 0, 0}));
    // Five units away is well within the twenty, so an explosion would have to show up as a hit
    // here.
    ih::Entity* guard = Target("Guard", {5, 0.5, 0});
    player()->SetActive(true);
    auto bomb = Drop({0, 2.6f, 0});  // onto the player's capsule
    // Long enough for the fall, yet short of the two-second removal: a bomb that had gone off
    // would still exist, so it is the checks on Blast, hits and log that decide.
    Run(1.5);
    ASSERT_TRUE(bomb);
    EXPECT_FALSE(bomb->Find("Blast")->activeSelf());
    EXPECT_TRUE(Hits(guard).empty());
    EXPECT_TRUE(Lines({{"ev", "explosion"}}).empty());
}

TEST_F(Explosions, TheBombBayDropsFromTheFormInPlayWithItsVelocityOneAtATime) {
    Load(BaseScene(R"(,
      {"name": "BombButton", "components": [{"type": "BombBay", "bomb": "Bomb", "interval": 0.5}]})",
                   false, {0, 12, 0}));
    ih::Entity* carrier = player();
    ih::Entity* guard = Target("Guard", {6, 0.5, 8});
    auto* bay = Find("BombButton")->GetComponent<ironhawk::BombBay>();
    // The player form is kinematic here: moving it gives its body a velocity of 10 along z.
    auto* body = carrier->GetComponent<ih::Rigidbody>();
    body->SetKinematic(false);
    // Without gravity the carrier keeps its height of 12 while it flies, so the bomb is expected
    // at 12 - 1.5 = 10.5.
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 10});
    Frame();
    ih::Ref<ih::Entity> bomb(bay->Drop());
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bay->Drop(), nullptr) << "half a second between bombs";
    EXPECT_NEAR(bomb->position().y, carrier->position().y - 1.5f, 1e-4);
    EXPECT_EQ(Lines({{"ev", "bomb"}, {"by", "Player"}}).size(), 1u);
    // About 1.5 s of fall from 10.5 m, carried 15 m forward; the guard 1.5 m off its landing.
    ASSERT_TRUE(RunUntil(3, [&] { return bomb->Find("Blast")->activeSelf(); }));
    // The bomb keeps the carrier's 10 units a second, so its z is about ten times the elapsed
    // time; the tolerance of 1.5 equals 0.15 s of flight.
    EXPECT_NEAR(bomb->position().z, 10 * (world->time().time - 1 / 60.0), 1.5);
    EXPECT_EQ(Hits(guard), std::vector<int32_t>{100});
    Run(0.5);
    EXPECT_NE(bay->Drop(), nullptr);

    // Nothing to drop from: a warning, no bomb.
    ironhawk::PlayerManager::instance->currentPlayer = nullptr;
    // Longer than the 0.5 s interval, so the null below comes from the missing player and not from
    // the wait between bombs.
    Run(0.6);
    EXPECT_EQ(bay->Drop(), nullptr);
    EXPECT_EQ(Lines({{"ev", "log"}, {"level", "warning"}}).size(), 1u);
}

class Props : public Explosions {
protected:
    void LoadProp(const std::string& extra = "") {
        // Raise needs the NamedEventRegistry in this scene. The prop's explosion is the Boom
        // template, which lets Booms count what the prop leaves behind.
        Load(BaseScene(R"(,
          {"name": "Events", "components": [{"type": "NamedEventRegistry"}]},
          {"id": "prop", "name": "Prop", "position": [3, 1, 4], "components": [
              {"type": "AudioSource", "clip": "blast"},
              {"type": "SelfDestruct", "explosion": "Boom", "shake": 0.2}]})" + extra, false));
    }
    void Raise() { ih::NamedEventRegistry::Trigger(*world, "Destroy"); }
    size_t Booms() const {
        size_t n = 0;
        // Each match adds 1, as the bool converts to a number; IsAlive keeps destroyed entities
        // out of the count.
        for (ih::Entity* e : world->entities()) n += e->IsAlive() && e->name() == "Boom";
        return n;
    }
};

TEST_F(Props, DestroyWaitsShakesPlaysItsBlastAndLeavesItsExplosionWhereItStood) {
    LoadProp();
    ih::Ref<ih::Entity> prop(Find("Prop"));
    Raise();
    ih::Vec3 last = prop->position();
    float turned = 0, stepped = 0;
    double soundAt = -1;
    const double raised = world->time().time;
    // The 5 s bound ends the loop even if the prop never goes; the ASSERT_FALSE after it then
    // reports that.
    while (prop && world->time().time < raised + 5) {
        Frame();
        // The prop can vanish inside Frame, and its position must not be read after that.
        if (!prop) break;
        const ih::Vec3 p = prop->position();
        stepped = std::max(stepped, std::max(std::abs(p.x - last.x), std::abs(p.z - last.z)));
        EXPECT_FLOAT_EQ(p.y, 1) << "it shakes along its own x and z only";
        last = p;
        turned = std::max(turned, std::abs(prop->eulerAngles().x) + std::abs(prop->eulerAngles().z));
        // Latches the first frame whose log holds the blast. A sound never heard leaves -1, which
        // fails the check that soundAt is not before the raise.
        if (soundAt < 0 && !Lines({{"ev", "sound"}, {"op", "play"}, {"clip", "blast"}}).empty()) soundAt = world->time().time;
    }
    ASSERT_FALSE(prop) << "blown up within 1 + 3 s";
    const double gone = world->time().time - raised;
    EXPECT_LE(gone, 4.05);
    EXPECT_GE(soundAt - raised, 0);
    EXPECT_LE(soundAt - raised, 1.05);
    // The prop's own axes turn with it, so shifts of 0.2 along both can add up on one world axis:
    // 0.2 × √2 is about 0.283, the bound used here.
    EXPECT_LE(stepped, 0.2f * 1.415f + 1e-4f) << "at most shake along each axis a frame";
    EXPECT_LT(turned, 1e-3f) << "turned about its up axis only";
    EXPECT_EQ(Booms(), 1u);
    const auto sounds = Lines({{"ev", "sound"}, {"op", "play"}, {"clip", "blast"}});
    ASSERT_EQ(sounds.size(), 1u);
}

TEST_F(Props, ASecondDestroyDuringTheShakeStartsNoSecondRoutine) {
    LoadProp();
    ih::Ref<ih::Entity> prop(Find("Prop"));
    Raise();
    // Past the wait of at most 1 s, so the second request arrives during the shake, as
    // destroying() confirms.
    Run(1.2);
    ASSERT_TRUE(prop);
    ASSERT_TRUE(prop->GetComponent<ironhawk::SelfDestruct>()->destroying());
    Raise();
    prop->GetComponent<ironhawk::SelfDestruct>()->Destroy();
    ASSERT_TRUE(RunUntil(4, [&] { return !prop; }));
    // Another 4 s covers a whole wait and shake, so a second routine would have had time to leave
    // its own Boom.
    Run(4);
    EXPECT_EQ(Booms(), 1u);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"op", "play"}, {"clip", "blast"}}).size(), 1u);
}

TEST_F(Props, ASwitchedOffPropIgnoresDestroyUntilSwitchedOnAgain) {
    LoadProp();
    ih::Ref<ih::Entity> prop(Find("Prop"));
    prop->SetActive(false);
    Raise();
    // Longer than the 4 s a full destruction may take, so an event that was merely delayed would
    // show.
    Run(5);
    ASSERT_TRUE(prop);
    EXPECT_EQ(Booms(), 0u);
    prop->SetActive(true);
    Raise();
    EXPECT_TRUE(RunUntil(5, [&] { return !prop; }));
}

class Timed : public Explosions {};

TEST_F(Timed, TheTimedRemovalRunsLifeTimeAfterSwitchOnAndSwitchingOffCancelsIt) {
    Load(BaseScene(R"(,
      {"name": "Spark", "components": [{"type": "DestroyByTimeExtended", "lifeTime": 1}]},
      {"name": "Parked", "components": [{"type": "DestroyByTimeExtended", "lifeTime": 1}]},
      {"name": "Late", "active": false, "components": [{"type": "DestroyByTimeExtended", "lifeTime": 1}]})",
                   false));
    ih::Ref<ih::Entity> spark(Find("Spark")), parked(Find("Parked")), late(Any("Late"));
    Run(0.5);
    parked->SetActive(false);
    // 0.95 s in all, just short of the lifeTime of 1; the next 0.1 s passes it.
    Run(0.45);
    EXPECT_TRUE(spark);
    Run(0.1);
    EXPECT_FALSE(spark) << "1 s after the scene started";
    Run(3);
    ASSERT_TRUE(parked) << "switched off before its time: kept";
    ASSERT_TRUE(late) << "never switched on: kept";
    // Switched on again: a whole lifeTime from then.
    parked->SetActive(true);
    late->SetActive(true);
    // Parked had already run 0.5 s before it was switched off. Had its timer resumed instead of
    // starting over, it would be gone by now.
    Run(0.95);
    EXPECT_TRUE(parked);
    EXPECT_TRUE(late);
    Run(0.1);
    EXPECT_FALSE(parked);
    EXPECT_FALSE(late);
}

TEST_F(Timed, TheRelaysFollowTheirObjectsEnablingAndDisabling) {
    // Relay starts inactive, so the first SetActive(true) is its first enabling. The arguments 1
    // and 2 tell enable calls from disable calls in the counter's single list.
    Load(BaseScene(R"(,
      {"id": "counter", "name": "Counter", "components": [{"type": "HitCounter", "id": "hits"}]},
      {"id": "shown", "name": "Shown", "active": false},
      {"id": "hidden", "name": "Hidden"},
      {"name": "Relay", "active": false, "components": [
          {"type": "EnableDisableBeahvior", "EnableEvents": [{"target": "hits", "op": "TakeDamage", "arg": 1}],
           "DisableEvents": [{"target": "hits", "op": "TakeDamage", "arg": 2}, {"target": "hits", "op": "Count"}]},
          {"type": "EnableObjectOnEnable", "objectToEnable": "shown"},
          {"type": "DisableObjectOnDisable", "objectToDisable": "hidden"}]},
      {"name": "Bare", "components": [{"type": "DisableObjectOnDisable"}, {"type": "EnableObjectOnEnable"}]})",
                   false));
    ih::Entity* relay = Any("Relay");
    auto* hits = Find("Counter")->GetComponent<HitCounter>();
    EXPECT_TRUE(hits->received.empty()) << "created switched off: nothing yet";
    relay->SetActive(true);
    EXPECT_EQ(hits->received, std::vector<int32_t>{1});
    EXPECT_TRUE(Any("Shown")->activeSelf());
    EXPECT_TRUE(Any("Hidden")->activeSelf());
    relay->SetActive(false);
    EXPECT_EQ(hits->received, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(hits->calls, 1);
    EXPECT_FALSE(Any("Hidden")->activeSelf());
    EXPECT_TRUE(Any("Shown")->activeSelf()) << "only shown, never hidden, by its relay";
    // Without objects set, switching does nothing and logs nothing.
    const size_t logged = Lines({{"ev", "log"}}).size();
    // Switching off exercises the DisableObjectOnDisable without a target, switching on the
    // EnableObjectOnEnable. The second lookup uses Any because Bare is inactive by then.
    Find("Bare")->SetActive(false);
    Any("Bare")->SetActive(true);
    EXPECT_EQ(Lines({{"ev", "log"}}).size(), logged);
}

}  // namespace
}  // namespace guardtest

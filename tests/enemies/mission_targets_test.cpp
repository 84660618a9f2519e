// The targets the mission stages spawn: the soldier's damage and death, the civilian's
// surrender and capture, and the chase car's health.
#include <gtest/gtest.h>

#include "enemies/civilian_ai_controller.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/humanoid_ai.h"
#include "engine/kits/car_controller.h"
#include "engine/kits/shooter_melee.h"
#include "engine/physics/contact_info.h"
#include "fixtures/mission_world.h"

namespace guardtest {
namespace {

using ironhawk::CivilianAiController;
using ironhawk::EnemyCarHealthSystem;
using ironhawk::HumanoidAi;

// Extends the mission world with a soldier that bleeds and shows its health, then loads the
// missions so that civilians and chase cars are available to the same tests.
class Targets : public MissionWorld {
protected:
    // Appended rather than assigned, so the templates the base fixture lists stay in place. It has
    // to happen in the constructor because SetUp runs afterwards.
    Targets() { templates.push_back({"Blood", SimpleTemplate("Blood", "")}); }
    void SetUp() override {
        MissionWorld::SetUp();
        std::vector<std::string> errors;
        // The controller is registered before the soldier template that refers to it by id. The
        // template's label and chest are likewise ids, naming its own two children.
        lib->AddAssets(
            json::parse(
                R"({"assets": [{"type": "AnimatorController", "id": "soldierAnim", "defaultState": "Idle",
            "parameters": [{"name": "idle", "kind": "Bool"}, {"name": "walk", "kind": "Bool"}, {"name": "shoot", "kind": "Bool"},
                           {"name": "dead", "kind": "Bool"}, {"name": "GetHit", "kind": "Trigger"},
                           {"name": "isSur", "kind": "Bool"}, {"name": "isDead", "kind": "Trigger"}],
            "states": [{"name": "Idle", "loop": true}]}]})"),
            "assets/targets.json", errors);
        AddTemplate("Soldier2",
                    R"({"entities": [{"name": "Soldier2", "active": false, "components": [
            {"type": "NavMeshAgent", "radius": 0.4}, {"type": "Animator", "controller": "soldierAnim"},
            {"type": "HumanoidAi", "txtMesh": "label", "bloodParticle": "Blood", "bloodParticlePosition": "chest"}],
            "children": [{"name": "Label", "components": [{"type": "Text3D", "id": "label"}]},
                         {"id": "chest", "name": "Chest", "position": [0, 1.3, 0]}]}]})",
                    errors);
        // Both registrations write to the same list, so a single check here covers the controller
        // and the template.
        ASSERT_TRUE(errors.empty()) << errors.front();
        LoadMissions("", "");
    }
    // Templates may be stored inactive, so the copy is switched on here. The frame afterwards lets
    // its start run before a test sends it damage.
    ih::Entity* Make(const std::string& name) {
        ih::Entity* e =
            world->Instantiate(*lib->FindTemplate(name), ih::Vec3(0, 0, 5), ih::Quat(1, 0, 0, 0));
        e->SetActive(true);
        Frame();
        return e;
    }
    size_t Copies(const std::string& name) const {
        size_t n = 0;
        // Adds one for each match. The IsAlive test leaves out destroyed entities that the world's
        // list may still hold.
        for (ih::Entity* e : world->entities()) n += e->IsAlive() && e->name() == name;
        return n;
    }
};

TEST_F(Targets, ASoldierShowsItsHealthBleedsOnHitsAndSwitchesOffThreeSecondsAfterDeath) {
    ih::Entity* e = Make("Soldier2");
    auto* s = e->GetComponent<HumanoidAi>();
    EXPECT_EQ(s->currentHealth, 100);
    EXPECT_EQ(s->txtMesh->text, "100 % ");
    world->SendMessage(e, "TakeDamage", int32_t(30));
    EXPECT_EQ(s->txtMesh->text, "70 % ");
    EXPECT_EQ(Copies("Blood"), 1u);
    // 100 - 30 - 70 reaches exactly 0, which is already death. The blood count stays at the one
    // copy from the first hit.
    world->SendMessage(e, "TakeDamage", int32_t(70));
    EXPECT_TRUE(s->isDead);
    EXPECT_EQ(Copies("Blood"), 1u) << "none for the lethal hit";
    EXPECT_TRUE(s->animMechanim->GetBool("dead"));
    // A second passes before the repeated death. If that call restarted the timer, the switch-off
    // would come 4 s after the first death and miss the 2.1 s window below.
    Run(1);
    s->Dead();  // a second death changes nothing
    world->SendMessage(e, "TakeDamage", int32_t(10));
    EXPECT_EQ(s->txtMesh->text, "-10 % ") << "hits after death still count down";
    EXPECT_TRUE(RunUntil(2.1, [&] { return !e->activeSelf(); }));
    // The expected clock is two set-up frames at 60 per second plus the 3 s delay.
    EXPECT_NEAR(world->time().time, 1.0 / 60 * 2 + 3, 0.05) << "3 s after the first death";
}

TEST_F(Targets, ACivilianIsCapturedSevenSecondsAfterCollapsingOrSurrendering) {
    ih::Entity* e = Make("Civilian");
    auto* c = e->GetComponent<CivilianAiController>();
    // Two hits leave 10 of the 30 health, so the civilian must still be standing.
    for (int i = 0; i < 2; ++i) world->SendMessage(e, "TakeDamage", int32_t(10));
    EXPECT_FALSE(c->su);
    world->SendMessage(e, "TakeDamage", int32_t(10));
    EXPECT_TRUE(c->su) << "the third hit of 10 brings 30 health down";
    // 6.9 s and then 0.2 s more bracket the capture at 7 s.
    Run(6.9);
    EXPECT_FALSE(c->isSurrended);
    Run(0.2);
    EXPECT_TRUE(c->isSurrended);
    // Lines searches everything logged so far in the test, so the earlier cries are counted first
    // and the new hit is judged by the difference.
    const size_t cries = Lines({{"ev", "sound"}, {"clip", "death2"}}).size();
    world->SendMessage(e, "TakeDamage", int32_t(10));
    EXPECT_EQ(Lines({{"ev", "sound"}, {"clip", "death2"}}).size(), cries + 1)
        << "a hit below 0 repeats the death";

    // An object tagged "Danda" running in makes another surrender; a melee hit box then does
    // nothing.
    ih::Entity* other = Make("Civilian");
    auto* o = other->GetComponent<CivilianAiController>();
    ih::Entity* stick = world->CreateEntity("Stick");
    stick->SetTag("Danda");
    ih::ContactInfo hit;
    hit.entity = stick;
    // The contact is handed to the callback directly, without moving bodies through physics. Only
    // the entity is filled in, because the tag on it is what the test varies.
    o->OnContactStart(hit);
    EXPECT_TRUE(o->su);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"clip", "death1"}}).size(), 1u) << "the surrender sound";
    ih::Entity* fist = world->CreateEntity("Fist");
    ih::MeleeHitBox* box = fist->AddComponent<ih::MeleeHitBox>();
    o->OnTriggerEntry(*box);
    // The count is still one, from the surrender itself: the hit box started no second reaction.
    EXPECT_EQ(Lines({{"ev", "sound"}, {"clip", "death1"}}).size(), 1u);
    Run(7.1);
    EXPECT_TRUE(o->isSurrended);
}

TEST_F(Targets, ACivilianSurrendersToAnActiveMeleeHitBoxNotToOtherTagsAndCanDieMeanwhile) {
    ih::Entity* e = Make("Civilian");
    auto* c = e->GetComponent<CivilianAiController>();
    ih::Entity* ball = world->CreateEntity("Ball");
    ball->SetTag("Enemy");
    ih::ContactInfo bump;
    bump.entity = ball;
    c->OnContactStart(bump);
    ih::Entity* fist = world->CreateEntity("Fist");
    ih::MeleeHitBox* box = fist->AddComponent<ih::MeleeHitBox>();
    c->OnTriggerEntry(*box);
    EXPECT_FALSE(c->su) << "another tag, and a hit box between attacks, do nothing";
    // The same box was ignored a moment ago. Activating it is the one change, so the surrender
    // that follows must depend on that state.
    box->SetActive(true);
    // Taken before the surrender, as the capture is timed from here and not from the later death.
    const double at = world->time().time;
    c->OnTriggerEntry(*box);
    EXPECT_TRUE(c->su);

    // Killed while surrendering: the death reaction runs too, and the capture still comes
    // 7 s after the surrender began.
    Run(2);
    // A single blow of 30 uses up all the health 2 s into the surrender.
    world->SendMessage(e, "TakeDamage", int32_t(30));
    EXPECT_EQ(Lines({{"ev", "sound"}, {"clip", "death2"}}).size(), 1u) << "the death sound";
    // Five seconds of the surrender remain, so 6 is enough. A timer restarted by the death would
    // need 7 more and fail here.
    ASSERT_TRUE(RunUntil(6, [&] { return c->isSurrended; }));
    EXPECT_NEAR(world->time().time - at, 7.0, 1.5 / 60);
    // Both reactions ran, yet the capture is recorded once.
    EXPECT_EQ(Lines({{"ev", "civilian"}, {"state", "captured"}}).size(), 1u);
}

TEST_F(Targets, AChaseCarIsWreckedOncePerLifeAndComesBackWhole) {
    // The car is not active yet, so it is looked up with Any and switched on here.
    ih::Entity* car = Any("Car0");
    car->SetActive(true);
    Frame();
    auto* h = car->GetComponent<EnemyCarHealthSystem>();
    // A quarter of the full 100, so three rammings leave 25 and the fourth brings the health to
    // exactly 0.
    h->damage = 25;
    ih::Entity* robot = player();
    ih::ContactInfo ram;
    ram.entity = robot;
    for (int i = 0; i < 3; ++i) h->OnContactStart(ram);
    EXPECT_EQ(h->currentHealth, 25);
    h->OnContactStart(ram);
    EXPECT_EQ(h->currentHealth, 0) << "the fourth ramming wrecks it";
    h->TakeDamage(500);
    EXPECT_EQ(h->currentHealth, 0) << "a wreck takes nothing more";
    // 1.1 s and then 0.2 s more bracket the switch-off at 1.2 s.
    Run(1.1);
    EXPECT_TRUE(car->activeSelf());
    Run(0.2);
    EXPECT_FALSE(car->activeSelf()) << "off 1.2 s after the wreck";
    // The health is already restored while the car is off, so the next activation starts a new
    // life without further calls.
    EXPECT_EQ(h->currentHealth, 100);

    car->SetActive(true);
    world->SendMessage(car, "TakeDamage", int32_t(60));
    EXPECT_EQ(h->currentHealth, 40) << "back on the road with full health";
    world->SendMessage(car, "TakeDamage", int32_t(40));
    // The log spans both lives, so one wreck in each makes two.
    EXPECT_EQ(Lines({{"ev", "car.wrecked"}}).size(), 2u) << "gunfire wrecks it too";
    Run(1.25);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(h->currentHealth, 100);

    car->SetActive(true);
    // With control refused, the direct call and the ramming must both be ignored, even though
    // either 500 points or a contact would count otherwise.
    car->GetComponent<ih::CarController>()->SetAcceptsControl(false);
    h->TakeDamage(500);
    h->OnContactStart(ram);
    EXPECT_EQ(h->currentHealth, 100) << "no damage while it does not accept control";
}

}  // namespace
}  // namespace guardtest

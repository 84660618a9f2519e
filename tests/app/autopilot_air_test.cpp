// The air tactics' memory of targets and their reading of the objective. The levels themselves
// are played from a fresh data folder by the level table (autopilot_levels_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "app/autopilot/eagle_tactics.h"
#include "app/autopilot/target_memory.h"

namespace {

using namespace ih;

SeenThing Gun(uint64_t id, const Vec3& at, const char* icon = "") {
    SeenThing t;
    t.id = id;
    t.position = at;
    t.kind = ThingKind::Gun;
    t.hostile = true;
    t.icon = icon;
    return t;
}

// The player at the origin, its camera 10 m behind looking along `look`.
FieldView View(float time, const Vec3& look) {
    FieldView v;
    v.form = PlayerForm::Eagle;
    v.gameTime = time;
    v.cameraForward = look;
    v.cameraPosition = -look * 10.0f;
    return v;
}

struct MemoryCase {
    const char* name;
    Vec3 at;           // where the gun was seen
    const char* icon;  // its minimap marker
    Vec3 lookAfter;    // where the camera looks once it is no longer listed
    float unseenFor;   // game seconds it is missing
    bool kept;
};

class TargetMemoryCases : public ::testing::TestWithParam<MemoryCase> {};

// A gun seen once, then missing from the view for a while: forgotten only where a player would
// notice it gone (in the middle of the picture, or its marker near on the minimap).
TEST_P(TargetMemoryCases, AThingMissingIsForgottenOnlyWhereItShouldShow) {
    const MemoryCase& c = GetParam();
    TargetMemory m;
    FieldView v = View(1, {0, 0, 1});
    v.things.push_back(Gun(7, c.at, c.icon));
    m.Update(v);
    ASSERT_NE(m.Find(7), nullptr);
    for (float t = 1; t < 1 + c.unseenFor; t += 1.0f / 60) m.Update(View(t + 1.0f / 60, c.lookAfter));
    EXPECT_EQ(m.Find(7) != nullptr, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetMemoryCases,
    ::testing::Values(MemoryCase{"GoneFromThePicture", {0, 0, 60}, "", {0, 0, 1}, 1, false},
                      MemoryCase{"BehindTheCamera", {0, 0, 60}, "", {0, 0, -1}, 20, true},
                      MemoryCase{"BeyondSight", {0, 0, 155}, "", {0, 0, 1}, 20, true},
                      MemoryCase{"OffToTheSide", {60, 0, 60}, "", {0, 0, 1}, 20, true},
                      MemoryCase{"MarkerGoneNearby", {0, 0, -30}, "enemy", {0, 0, 1}, 1, false},
                      MemoryCase{"MarkerFarOffTheMap", {0, 0, -120}, "enemy", {0, 0, 1}, 20, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetMemory, AMovingThingOutOfSightIsGuessedOnAlongItsCourseThenDropped) {
    TargetMemory m;
    // A truck seen driving east at 4 m/s for a second, ahead of the camera.
    for (int i = 0; i <= 60; ++i) {
        FieldView v = View(i / 60.0f, {0, 0, 1});
        SeenThing t = Gun(3, {-20 + 4 * (i / 60.0f), 0, 60});
        t.kind = ThingKind::Truck;
        v.things.push_back(t);
        m.Update(v);
    }
    // Then the camera looks away: the truck goes on in the player's mind.
    for (int i = 1; i <= 120; ++i) m.Update(View(1 + i / 60.0f, {0, 0, -1}));
    const Remembered* r = m.Find(3);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(m.Predict(*r, 3).x, -16 + 8, 0.5f) << "two seconds on at 4 m/s";
    for (int i = 121; i <= 60 * 7; ++i) m.Update(View(1 + i / 60.0f, {0, 0, -1}));
    EXPECT_EQ(m.Find(3), nullptr) << "a moving thing is not guessed at for ever";
}

TEST(TargetMemory, NothingIsForgottenWhileTheGameStandsStill) {
    TargetMemory m;
    FieldView v = View(5, {0, 0, 1});
    v.things.push_back(Gun(9, {0, 0, 40}));
    m.Update(v);
    // Behind a video or a panel the clock stands: the gun is not drawn, and not gone.
    for (int i = 0; i < 600; ++i) m.Update(View(5, {0, 0, 1}));
    EXPECT_NE(m.Find(9), nullptr);
}

TEST(EagleTactics, TheObjectiveNamesTheLevelsThatNeedTheEagle) {
    const std::pair<const char*, bool> texts[] = {
        {"Sink the four battleships and knock out the eight guns on the shore.", true},
        {"Armed trucks are crossing town on the cross road. Destroy six of them.", true},
        {"Mechs are marching down the main road under two anti-aircraft guns. Bring them all down.", true},
        {"Stop the CONVOY", true},
        {"Wipe out the harbour base: three patrols and two sentries.", false},
        {"The dealers are driving off. Stop their cars!", false},
        {"", false},
    };
    for (const auto& [text, air] : texts) EXPECT_EQ(EagleTactics::AirObjective(text), air) << text;
}

}  // namespace

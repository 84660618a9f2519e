// The mission clock: the countdown on game time as minutes and seconds, hiding, resetting,
// and the level failing once when the time runs out.
#include <gtest/gtest.h>

#include "fixtures/mission_world.h"
#include "missions/time_manager.h"
#include "missions/time_script.h"
#include "shell/local_game_manager.h"

namespace guardtest {
namespace {

using ironhawk::TimeManager;
using ironhawk::TimeScript;

// The fixture loads the mission world with no missions listed and drives the clock through
// TimeManager. The countdown itself is read from the TimeScript on the manager's timer object, so
// both ends of the pair are checked together.
class Clock : public MissionWorld {
protected:
    // The missions are loaded before the manager is read, and the script is then found through the
    // manager's timer. Both are plain pointers into that loaded scene.
    void SetUp() override {
        MissionWorld::SetUp();
        LoadMissions("", "");
        clock = TimeManager::instance.get();
        script = clock->timer->GetComponent<TimeScript>();
    }
    std::string Shown() const { return script->timerText->text; }
    size_t Failures() const { return LogCount("Fail"); }
    TimeManager* clock = nullptr;
    TimeScript* script = nullptr;
};

TEST_F(Clock, TheTimeShowsAsMinutesAndSecondsWithoutLeadingZeros) {
    // The fraction of a second is dropped, not rounded: 65.4 is one minute and 5.4 seconds and
    // shows "1:5", while 59.99 stays "0:59" instead of becoming a full minute.
    for (auto [t, shown] : std::vector<std::pair<float, std::string>>{
             {65.4f, "1:5"}, {600, "10:0"}, {59.99f, "0:59"}, {0.5f, "0:0"}, {3599, "59:59"}})
        EXPECT_EQ(TimeScript::Format(t), shown) << t;
}

TEST_F(Clock, ACountdownReachingExactlyZeroFailsTheLevelOnceOnThatFrame) {
    clock->StartTime(90);
    EXPECT_TRUE(clock->timer->activeSelf());
    // One frame takes the time just below 90, and dropping the fraction leaves 89 whole seconds,
    // hence "1:29".
    Frame();
    EXPECT_EQ(Shown(), "1:29");
    clock->StartTime(1);
    // Steps of 0.25 are exact in binary floating point, so 1 minus four of them is exactly 0 and
    // the times can be compared for equality. After three steps 0.25 is left and no failure is
    // logged.
    for (int i = 0; i < 3; ++i) world->RunFrame(0.25f);
    EXPECT_EQ(script->time, 0.25f);
    EXPECT_EQ(Failures(), 0u);
    world->RunFrame(0.25f);
    EXPECT_EQ(script->time, 0.0f);
    EXPECT_TRUE(script->timeUp);
    EXPECT_EQ(Shown(), "0:0");
    EXPECT_EQ(Failures(), 1u);
    EXPECT_EQ(ironhawk::LocalGameManager::instance->levelFail, ironhawk::LevelFailReason::timeUp);
    world->SetTimeScale(1);  // past the revive offer's freeze
    Run(2);
    EXPECT_EQ(Failures(), 1u) << "once";
    EXPECT_EQ(script->time, 0.0f) << "stopped";

    // Shown again it stays stopped until Reset.
    clock->StartTime(30);
    // StartTime sets the 30 seconds but does not lift the stop left by the expired countdown, so a
    // second of play takes nothing off.
    Run(1);
    EXPECT_EQ(script->time, 30.0f);
    clock->Reset(30);
    Run(1);
    EXPECT_NEAR(script->time, 29.0f, 1e-3);
    EXPECT_EQ(Failures(), 1u);
}

TEST_F(Clock, AHiddenClockDoesNotCountAndCountsAgainFromItsNewTime) {
    clock->StartTime(20);
    Run(1);
    clock->TurnOff();
    EXPECT_FALSE(clock->timer->activeSelf());
    // The remaining time is kept after hiding, so five seconds of frames must leave it exactly as
    // it was.
    const float left = script->time;
    Run(5);
    EXPECT_EQ(script->time, left);
    clock->StartTime(30);
    Run(1);
    EXPECT_NEAR(script->time, 29.0f, 1e-3);
    EXPECT_EQ(Shown(), "0:29");
}

TEST_F(Clock, AFrozenGameNearlyStopsTheClock) {
    clock->StartTime(0.01f);
    world->SetTimeScale(0.00001f);
    for (int i = 0; i < 60; ++i) Frame();  // a second of real time, 1e-5 s of game time
    // The expected loss is 1e-5 and the tolerance a hundredth of that, so a clock that stood
    // completely still would fail here too.
    EXPECT_NEAR(script->time, 0.01f - 0.00001f, 1e-7);
    EXPECT_FALSE(script->timeUp);
    world->SetTimeScale(1);
}

}  // namespace
}  // namespace guardtest

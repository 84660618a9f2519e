// Design events: the persistent manager over the SDK, and the facade that sends nothing.
#include <fstream>

#include "engine/sdk/analytics_sdk.h"
#include "services/analytics_manager.h"
#include "services/velk_analytics_manager.h"
#include "shell/shell_fixtures.h"

namespace {

using ironhawk::AnalyticsManager;
using ironhawk::VelkAnalyticsManager;
using shelltest::Game;
using shelltest::Scenes;

// Two analytics classes are tested here: AnalyticsManager, which passes events to the SDK, and
// VelkAnalyticsManager, whose report functions send nothing. The first part follows an event from
// ReportEvent to the log and the outbox file, and checks which of several managers becomes the
// instance. The rest checks the rounding helper on its own, then calls the report functions and
// looks for new log lines. The instance is set when a manager starts, so a frame has to run after
// loading before it can be used.
const char* kTwo = R"({"entities": [{"name": "First", "components": [{"type": "AnalyticsManager"}]},
                                    {"name": "Second", "components": [{"type": "AnalyticsManager"}]}]})";
const char* kNext =
    R"({"entities": [{"name": "Third", "components": [{"type": "AnalyticsManager"}]}]})";

TEST(AnalyticsManager, TheFirstToStartIsInstanceForTheRunAndEventsReachTheOutbox) {
    Game game(Scenes{{"Boot", kTwo}, {"Next", kNext}});
    game.Load("Boot");
    EXPECT_FALSE(AnalyticsManager::Instance);  // set at scene start, not creation
    game.Frame();
    ASSERT_TRUE(AnalyticsManager::Instance);
    AnalyticsManager* first = AnalyticsManager::Instance.get();
    EXPECT_EQ(first->entity()->name(), "First");
    EXPECT_TRUE(game.w().IsPersistent(first->entity()));
    // The second manager is not made persistent, so only the first is kept when the next scene
    // replaces this one.
    EXPECT_FALSE(game.w().IsPersistent(game.Find("Second")));
    ASSERT_TRUE(ih::AnalyticsSdk::Of(game.w())->initialized());

    ASSERT_TRUE(game.scenes().LoadScene("Next"));
    // The manager in the new scene gets its chance to start in these frames, and must leave the
    // instance alone.
    game.Frame();
    game.Frame();
    EXPECT_EQ(AnalyticsManager::Instance.get(), first);

    first->ReportEvent("UserStarted_Gameplay");
    auto lines = game.Lines("analytics");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "UserStarted_Gameplay");
    // The event is also written to a file in the game's data folder, so the test reads it from
    // disk, one JSON object to a line.
    std::ifstream box(game.root / "data" / ih::kAnalyticsOutboxFile);
    std::string line;
    ASSERT_TRUE(std::getline(box, line));
    EXPECT_NE(line.find("\"event\":\"UserStarted_Gameplay\""), std::string::npos);
}

// RoundOff divides, rounds to the nearest whole number with halves going to the even one, and
// multiplies back. 50 / 20 = 2.5 goes to 2 and gives 40; 70 / 20 = 3.5 goes to 4 and gives 80. A
// step of 0 gives 0 instead of dividing. In the last case 2 * 2^30 is one more than a 32-bit int
// can hold, so the result is held at the maximum.
TEST(VelkAnalyticsManager, RoundOffRoundsHalvesToEven) {
    struct Case {
        int i, roundTo, want;
    };
    const Case cases[] = {
        {50, 20, 40},
        {70, 20, 80},
        {31, 20, 40},
        {29, 20, 20},
        {0, 20, 0},
        {5, 2, 4},    // 2.5 -> 2
        {7, 2, 8},    // 3.5 -> 4
        {-5, 2, -4},  // -2.5 -> -2
        {-31, 20, -40},
        {10, -20, 0},                          // 10 / -20 = -0.5 -> -0
        {17, 0, 0},                            // no multiple of 0 but 0
        {2147483647, 1073741824, 2147483647},  // 2 * 2^30 clamped to the 32-bit range
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelkAnalyticsManager::RoundOff(c.i, c.roundTo), c.want)
            << c.i << " " << c.roundTo;
}

TEST(VelkAnalyticsManager, OnlyTheHudButtonWritesAndNothingIsSent) {
    Game game(
        Scenes{{"Boot",
                R"({"entities": [{"name": "A", "components": [{"type": "AnalyticsManager"}]}]})"}});
    game.Load("Boot");
    game.Frame();
    const size_t mark = game.Mark();
    VelkAnalyticsManager::reportGeneralEvent("Total Objectives player = 1");
    VelkAnalyticsManager::ratePopRateUsClicked();
    VelkAnalyticsManager::ratePopLaterClicked();
    VelkAnalyticsManager::reviveUsedFromPop();
    VelkAnalyticsManager::reportLevelStart(3);
    VelkAnalyticsManager::reportLevelComplete(3, 90);
    VelkAnalyticsManager::reportLevelFail(3, 90);
    // 1e12, NaN and infinity do not fit in an int, and in C++ converting such a float is
    // undefined. The negative value is there for times below zero.
    for (float t : {41.9f, -0.5f, 1e12f, std::nanf(""), INFINITY}) {
        VelkAnalyticsManager::reportTimeAsRobot(t);
        VelkAnalyticsManager::reportTimeAsPlane(t);
    }
    VelkAnalyticsManager::ratePopUpShown();
    VelkAnalyticsManager::healthFinishedReviveShown();
    VelkAnalyticsManager::reviveUsedFromFail();
    // An unchanged mark covers lines of every kind, so none of the calls above may write even a
    // log message.
    EXPECT_EQ(game.Mark(), mark);
    VelkAnalyticsManager::hudButtonPressed("Transform");
    auto lines = game.Lines("log", mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["msg"], "TransformPress Reported");
    // A working AnalyticsManager is in the scene, so the empty result shows that the button's
    // report stops at the log.
    EXPECT_TRUE(game.Lines("analytics", mark).empty());
}

}  // namespace

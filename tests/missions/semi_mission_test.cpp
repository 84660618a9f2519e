// Mission stages: the spawn batch at free positions, the completion check every 3 s for each
// kind, waves, restart and the checks of the stage data at load.
#include <gtest/gtest.h>

#include <set>

#include "enemies/civilian_ai_controller.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/humanoid_ai.h"
#include "engine/kits/shooter_character.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/mission_world.h"
#include "missions/objective_manager.h"
#include "missions/spawn_point_info.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"

namespace guardtest {
namespace {

using ironhawk::SemiMission;

// Starts mission stages in a small world and follows each from its first batch of targets to
// completion, failure or refusal at load. A test loads one mission holding one stage, starts it
// with a callback bound to a counter, then knocks targets out and advances simulated time until a
// check finds the batch cleared. The counter shows how often the stage reported completion, and
// log lines stand in for what the player would be told. Tests that must alter stage data between
// load and start do those steps themselves, because the shared helper runs both at once.
class Stages : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        // Counter has to be in the type registry before StartStage adds one to the caller entity.
        ih::Types().Add<Counter>();
    }
    // One mission of `kind` with one stage of `n` positions and `fields`, started with a counter.
    SemiMission* StartStage(const std::string& kind, int n, const std::string& fields,
                            const std::string& more = "") {
        // The mission is named M in the scene file's list while its kind goes in separately, and
        // the stage always sits at Director/M/s, which is the path looked up below.
        LoadMissions(R"("M")", Mission("M", kind, R"("s")", Stage("s", n, fields)), more);
        counter = world->CreateEntity("Caller")->AddComponent<Counter>();
        director()->StartMission(ih::Callback<>::Bind(counter, &Counter::Hit), kind);
        SemiMission* s = StageOf("Director/M/s");
        // Taken after the start call, so the times measured against it count from the moment the
        // first batch stands.
        startedAt = world->time().time;
        return s;
    }
    // 1000 damage is far above the health of anything spawned here, so one message is enough. The
    // targets do not vanish at once: each kind switches itself off after its own delay, and only
    // then does a check count it as gone.
    void Kill(const std::vector<ih::Entity*>& targets) {
        for (ih::Entity* e : targets) world->SendMessage(e, "TakeDamage", int32_t(1000));
    }
    // Counts the lines logged by checks that left the stage running, so a test can tell how many
    // checks have gone by.
    size_t Checks() const { return LogCount("Check ----- "); }
    Counter* counter = nullptr;
    double startedAt = 0;
};

// Follows one batch from spawn to cleanup. The soldiers are hit at 0 s and go off about 3 s later,
// too late for the check at 3 s, so the stage ends at the check at 6 s.
TEST_F(Stages, ABatchTakesDistinctFreePositionsAndIsFirstCheckedThreeSecondsLater) {
    SemiMission* s = StartStage("Enemies", 5, R"("totalEnemiesToSpawn": 3, "startHeading": "Go")");
    ASSERT_TRUE(s->isActive);
    EXPECT_EQ(s->missionType, "Enemies") << "the mission's name is the type";
    EXPECT_EQ(s->missionStatement, "Shoot line.");
    EXPECT_EQ(LogCount("ObjectiveManager: [Go] Shoot line."), 1u);
    std::vector<ih::Entity*> t = Targets(s);
    ASSERT_EQ(t.size(), 3u);
    // A set drops duplicates, so three entries prove that no position was drawn twice.
    std::set<int32_t> used(s->usedValues.begin(), s->usedValues.end());
    EXPECT_EQ(used.size(), 3u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_TRUE(t[i]->activeSelf());
        // usedValues runs parallel to the targets: entry i is the index of the position that
        // target i was put at.
        ih::Entity* at = s->position[size_t(s->usedValues[i])].get();
        EXPECT_LT(glm::distance(t[i]->position(), at->position()), 0.3f);
        EXPECT_EQ(at->GetComponent<ironhawk::SpawnPointInfo>()->spawned.get(), t[i]);
    }
    EXPECT_TRUE(s->IsInvoking("StartChecking"));

    // Every soldier falls; each switches itself off 3 s later and frees its position.
    Kill(t);
    // Stops just short of the first check at 3 s. The window that follows reaches 6.4 s, enough
    // for the second check but not for a third at 9 s.
    Run(2.9);
    EXPECT_TRUE(s->isActive);
    EXPECT_TRUE(RunUntil(3.5, [&] { return !s->isActive; }));
    EXPECT_NEAR(world->time().time - startedAt, 6.0, 0.05)
        << "the first check that finds them all off";
    EXPECT_EQ(counter->calls, 1);
    for (ih::Entity* e : t) EXPECT_FALSE(e->activeSelf());
    // Looks at all five positions, so it covers the three that were used and the two that never
    // held a target.
    for (auto& p : s->position) EXPECT_FALSE(p->GetComponent<ironhawk::SpawnPointInfo>()->hasValue);
    EXPECT_EQ(LogCount("ObjectiveManager: [] End line."), 1u);
    EXPECT_EQ(container()->garbageCollector.size(), 3u) << "the batch waits in the leftovers";
    EXPECT_FALSE(s->IsInvoking("StartChecking"));
}

// The targets are switched off directly, which skips the soldiers' 3 s fall and lets the test
// choose the moment. With the last one gone at 2.9 s the check at 3.0 s must already see it; a
// stage that noticed one check late would end at 6 s.
TEST_F(Stages, TheCheckCompletesOnTheFrameOfTheCheckAfterTheLastTargetFalls) {
    SemiMission* s = StartStage("Enemies", 3, R"("totalEnemiesToSpawn": 2)");
    std::vector<ih::Entity*> t = Targets(s);
    t[0]->SetActive(false);
    Run(2.9);
    t[1]->SetActive(false);  // just before the first check
    EXPECT_TRUE(RunUntil(0.2, [&] { return !s->isActive; }));
    // The tolerance is one frame at 60 Hz plus a sliver for rounding, so completion has to fall on
    // the very frame of the check.
    EXPECT_NEAR(world->time().time - startedAt, 3.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(counter->calls, 1);
}

// StartStage is no use here because the positions must be cut after the load has accepted the
// stage and before the stage starts.
TEST_F(Stages, MoreTargetsThanPositionsSpawnsAtTheFreeOnesWarnsOnceAndCountsWhatItSpawned) {
    // The data check refuses such a stage in content; here the positions are lost at run time.
    SemiMission* s = nullptr;
    {
        LoadMissions(R"("M")", Mission("M", "Enemies", R"("s")",
                                       Stage("s", 4, R"("totalEnemiesToSpawn": 4)")));
        s = StageOf("Director/M/s");
        // Leaves two of the four positions while totalEnemiesToSpawn is still 4.
        s->position.resize(2);
        counter = world->CreateEntity("Caller")->AddComponent<Counter>();
        director()->StartMission(ih::Callback<>::Bind(counter, &Counter::Hit), "Enemies");
    }
    EXPECT_EQ(Targets(s).size(), 2u);
    EXPECT_EQ(Lines({{"ev", "log"},
                     {"level", "warning"},
                     {"msg", "s: 4 targets asked for, 2 free spawn positions; spawned 2"}})
                  .size(),
              1u);
    Kill(Targets(s));
    // Completion must depend on the two targets that exist. A stage waiting for all four would
    // never finish. Seven seconds covers the check at 6 s.
    EXPECT_TRUE(RunUntil(7, [&] { return !s->isActive; }));
    EXPECT_EQ(counter->calls, 1);
}

// The opening batch does not count as a wave, so totalWaves 2 gives three batches: 3 from
// totalEnemiesToSpawn, then 4 and 6 from wavesEnemies. Six positions are just enough for the
// largest.
TEST_F(Stages, WavesSpawnInOrderAndTheLastWaveCompletesTheStage) {
    SemiMission* s = StartStage(
        "Enemies", 6,
        R"("totalEnemiesToSpawn": 3, "hasWaves": true, "totalWaves": 2, "wavesEnemies": [4, 6])");
    std::vector<size_t> sizes;
    // Held as Refs because a Ref to a destroyed entity tests false, whereas a raw pointer would
    // dangle.
    std::vector<ih::Ref<ih::Entity>> previous;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<ih::Entity*> t = Targets(s);
        sizes.push_back(t.size());
        for (const ih::Ref<ih::Entity>& e : previous)
            EXPECT_FALSE(e) << "the container destroys the batch before";
        Kill(t);
        previous.assign(t.begin(), t.end());
        // A batch is over when the stage ends or when temp starts with a different entity, which
        // means the next wave has been spawned.
        EXPECT_TRUE(RunUntil(
            7, [&] { return !s->isActive || (s->temp.size() && s->temp[0].get() != t[0]); }));
        // currentWave rises as each wave spawns and stays put when the last one is cleared: 1, 2,
        // then 2 again.
        EXPECT_EQ(s->currentWave, std::min(batch + 1, 2));
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 4, 6}));
    EXPECT_FALSE(s->isActive);
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(Stages, AWaveWithoutAnEnemyCountEndsTheWavesWithAWarning) {
    LoadMissions(
        R"("M")",
        Mission(
            "M", "Enemies", R"("s")",
            Stage(
                "s", 3,
                R"("totalEnemiesToSpawn": 2, "hasWaves": true, "totalWaves": 1, "wavesEnemies": [2])")));
    SemiMission* s = StageOf("Director/M/s");
    // The load saw one wave with one count and accepted it. Raising the total afterwards makes the
    // stage look for a second count that is not there.
    s->totalWaves = 3;  // more waves than counts, past the data check
    counter = world->CreateEntity("Caller")->AddComponent<Counter>();
    director()->StartMission(ih::Callback<>::Bind(counter, &Counter::Hit), "Enemies");
    // Two rounds: the first clears the opening batch and brings wave 1, the second clears wave 1
    // and makes the stage ask for wave 2.
    for (int i = 0; i < 2; ++i) {
        Kill(Targets(s));
        const ih::Entity* first = s->temp[0].get();
        RunUntil(7, [&] { return !s->isActive || (s->temp.size() && s->temp[0].get() != first); });
    }
    EXPECT_FALSE(s->isActive);
    // Wave 2 never spawned, so the number stays at the last wave that did, and the stage still
    // reports completion once.
    EXPECT_EQ(s->currentWave, 1);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(
        Lines({{"ev", "log"},
               {"level", "warning"},
               {"msg", "s: no enemy count for wave 2 (wavesEnemies has 1); the waves end here"}})
            .size(),
        1u);
}

// Two player forms each take one point, which shows that a point reacts to either. Health is
// lowered on both so that the end of the stage reveals which one gets healed.
TEST_F(Stages, AReachStageCompletesWhenTheRobotAndTheEagleHaveTouchedEveryPointAndHealsTheForm) {
    SemiMission* s = StartStage("MissionReach", 2, R"("totalEnemiesToSpawn": 2, "yard": true)");
    EXPECT_TRUE(Any("Arrows")->activeSelf()) << "the stage shows the guidance arrows";
    std::vector<ih::Entity*> t = Targets(s);
    ASSERT_EQ(t.size(), 2u);
    ih::Entity* robot = player();
    ASSERT_EQ(robot->name(), "Robot");
    auto* kit = robot->GetComponent<ih::ShooterCharacter>();
    kit->currentHealth = 40;
    // A non-player object entering leaves the point on.
    ih::Entity* crate = world->CreateEntity("Crate");
    crate->AddComponent<ih::SphereCollider>()->radius = 0.5f;
    // Kinematic, so the crate stays where it is put and overlaps the point without falling or
    // being pushed.
    crate->AddComponent<ih::Rigidbody>()->isKinematic = true;
    crate->SetPosition(t[0]->position() + ih::Vec3(0, 1, 0));
    Run(0.2);
    EXPECT_TRUE(t[0]->activeSelf());
    robot->SetPosition(t[0]->position());
    EXPECT_TRUE(RunUntil(1, [&] { return !t[0]->activeSelf(); })) << "the robot walked in";
    // Long enough for at least one check to run with one point still on, which must leave the
    // stage active.
    Run(3);
    EXPECT_TRUE(s->isActive);
    EXPECT_GE(Checks(), 1u);

    // The eagle flies into the second.
    ih::Entity* eagle = Any("Eagle");
    eagle->SetActive(true);
    eagle->SetPosition(t[1]->position() + ih::Vec3(0, 1, 0));
    EXPECT_TRUE(RunUntil(1, [&] { return !t[1]->activeSelf(); })) << "the eagle flew in";
    // The eagle was switched on by hand, so the manager has to be told that it is now the form in
    // play; the heal at completion goes to that form.
    ironhawk::PlayerManager::instance->currentPlayer = eagle;
    auto* jet = eagle->GetComponent<ironhawk::JetController>();
    jet->currentHealh = 10;
    // Checks come every 3 s, so the next one is at most 3 s away wherever the last one fell.
    EXPECT_TRUE(RunUntil(3.1, [&] { return !s->isActive; }));
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(jet->currentHealh, 100) << "the form in play is healed";
    EXPECT_EQ(kit->currentHealth, 40);
}

// The limit is 5 s and the only point is reached at once, so the check at 3 s wins. Running 4 s
// more goes past the 5 s mark, where a clock left running would have failed the stage.
TEST_F(Stages, AStageWithATimeLimitRunsTheClockAndStopsItWhenItIsWon) {
    SemiMission* s = StartStage(
        "MissionReach", 1, R"("totalEnemiesToSpawn": 1, "hasTimeLimit": true, "startTime": 5)");
    ih::Entity* display = Any("Display");
    EXPECT_TRUE(display->activeSelf());
    Targets(s)[0]->SetActive(false);  // reached
    EXPECT_TRUE(RunUntil(3.1, [&] { return !s->isActive; }));
    EXPECT_FALSE(display->activeSelf()) << "won with 2 s left: the clock stops";
    Run(4);
    EXPECT_EQ(LogCount("Fail"), 0u) << "no time-up after the win";

    // A stage without a limit hides the clock at its start.
    display->SetActive(true);
    s->hasTimeLimit = false;
    s->StartMission(ih::Callback<>::Bind(counter, &Counter::Hit), "MissionReach");
    EXPECT_FALSE(display->activeSelf());
}

// A civilian has 30 health. The first is brought down at once and captured at 7 s, so the checks
// at 3, 6 and 9 s each still find the second one free.
TEST_F(Stages, ACaptureStageWaitsForItsLastCivilianThenCompletes) {
    SemiMission* s = StartStage("MissionCapture", 3, R"("totalEnemiesToSpawn": 2)");
    std::vector<ih::Entity*> t = Targets(s);
    ASSERT_EQ(t.size(), 2u);
    world->SendMessage(t[0], "TakeDamage", int32_t(30));  // collapses; captured 7 s later
    Run(9.1);
    EXPECT_TRUE(t[0]->GetComponent<ironhawk::CivilianAiController>()->isSurrended);
    EXPECT_TRUE(s->isActive);
    EXPECT_EQ(Checks(), 3u) << "one line per check while one is free";
    world->SendMessage(t[1], "TakeDamage", int32_t(10));
    // Two more checks pass in these 6 s. A civilian who is hurt but still standing must not count
    // as captured.
    Run(6);
    EXPECT_TRUE(s->isActive) << "20 health left";
    world->SendMessage(t[1], "TakeDamage", int32_t(20));
    // The last civilian needs 7 s to be captured and the next check can be up to 3 s after that,
    // so 10 s is the longest wait, with 0.1 s to spare.
    EXPECT_TRUE(RunUntil(10.1, [&] { return !s->isActive; }));
    EXPECT_EQ(counter->calls, 1);
}

// Chase targets are the cars placed in the scene, not copies, so a failed stage must leave them
// alive for the next draw.
TEST_F(Stages, AChaseStageUsesTheScenesCarsAndFailKeepsThemWhileRestartingTheStage) {
    SemiMission* s = StartStage("Chase", 3, R"("totalEnemiesToSpawn": 2, "aiMission": true)");
    EXPECT_EQ(s->missionStatement, "Chase line.");
    std::vector<ih::Entity*> t = Targets(s);
    ASSERT_EQ(t.size(), 2u);
    for (ih::Entity* e : t) EXPECT_TRUE(e == Any("Car0") || e == Any("Car1"));
    s->Fail();
    EXPECT_EQ(LogCount("Fail"), 1u);
    // Fail does not restart the stage on the spot. The restart runs within the next two frames.
    Frame();
    Frame();
    EXPECT_TRUE(s->isActive);
    EXPECT_TRUE(Any("Car0") && Any("Car1")) << "no car destroyed";
    EXPECT_EQ(Targets(s).size(), 2u) << "drawn anew";
    // One line from the first start and one from the restart.
    EXPECT_EQ(LogCount("ObjectiveManager: [] Chase line."), 2u);
    // Destroyed cars switch themselves off 1.2 s later with their health back.
    Kill(Targets(s));
    EXPECT_TRUE(RunUntil(7, [&] { return !s->isActive; }));
    EXPECT_EQ(counter->calls, 1);
    // The same cars serve again in later stages, so they must come back with full health.
    for (ih::Entity* e : t)
        EXPECT_EQ(e->GetComponent<ironhawk::EnemyCarHealthSystem>()->currentHealth, 100);
}

// Fails a stage while one soldier is falling and two are standing, so the restart has to clear
// both sorts. After that the stage must be as good as new and still report to its first caller.
TEST_F(Stages, FailDestroysTheBatchAndTheRestartRespawnsEverything) {
    SemiMission* s = StartStage("Enemies", 5, R"("totalEnemiesToSpawn": 3, "upRoof": true)");
    std::vector<ih::Entity*> first = Targets(s);
    // With upRoof set, each soldier's pointer is switched on.
    for (ih::Entity* e : first)
        EXPECT_TRUE(e->GetComponent<ironhawk::HumanoidAi>()->pointer->activeSelf());
    // Fail destroys these soldiers, so they are watched through Refs and the raw pointers in first
    // are not followed again.
    const std::vector<ih::Ref<ih::Entity>> firstRefs(first.begin(), first.end());
    Kill({first[0]});
    s->Fail();
    EXPECT_TRUE(s->isActive);
    // The failed batch must not be left over from the restart, so the list is already empty before
    // a frame has passed.
    EXPECT_TRUE(container()->garbageCollector.empty());
    Frame();
    Frame();
    for (const ih::Ref<ih::Entity>& e : firstRefs) EXPECT_FALSE(e);
    std::vector<ih::Entity*> again = Targets(s);
    ASSERT_EQ(again.size(), 3u);
    for (ih::Entity* e : again) {
        EXPECT_TRUE(e->activeSelf());
        EXPECT_EQ(e->GetComponent<ironhawk::HumanoidAi>()->currentHealth, 100);
    }
    EXPECT_EQ(LogCount("ObjectiveManager: [] Shoot line."), 2u);
    Kill(again);
    EXPECT_TRUE(RunUntil(7, [&] { return !s->isActive; }));
    EXPECT_EQ(counter->calls, 1) << "the same callback as the first start";

    // Stopped before the restart runs, it stays stopped.
    SemiMission* other = s;
    // The stage has just completed, so it is put back into a running state by hand, with a
    // callback bound again, to have something to fail.
    other->isActive = true;
    other->callNextMissionOnCompletion = ih::Callback<>::Bind(counter, &Counter::Hit);
    other->Fail();
    // Comes between Fail and the next frame, while the restart is still pending, and has to cancel
    // it.
    other->OnMissionFail();
    Frame();
    Frame();
    EXPECT_FALSE(other->isActive);
    EXPECT_TRUE(other->temp.empty());
}

TEST_F(Stages, AStageWithoutACallbackDoesNotStart) {
    LoadMissions(R"("M")",
                 Mission("M", "Enemies", R"("s")", Stage("s", 3, R"("totalEnemiesToSpawn": 2)")));
    SemiMission* s = StageOf("Director/M/s");
    // An empty callback is refused with a log line before any target is spawned, since such a
    // stage could not report its end.
    s->StartMission({}, "Enemies");
    EXPECT_FALSE(s->isActive);
    EXPECT_TRUE(s->temp.empty());
    EXPECT_EQ(LogCount("Please resend a try to resend a function"), 1u);
    // Completing without a stored callback logs a line too instead of calling nothing.
    s->OnCompleteCurrentMission();
    EXPECT_EQ(LogCount("No Mission Defined"), 1u);
}

// The data a designer can get wrong is refused at load with the file and the JSON path.
TEST_F(Stages, TheStageDataIsCheckedAtLoadWithItsPath) {
    struct Case {
        std::string ids, missions, expected;
    };
    // The index is the director's place among the scene's entities, then mission, then stage.
    // Adding an entity ahead of the director in the shared scene shifts it, and these paths must
    // follow.
    const std::string stagePath =
        "scenes/test.json: /entities/16/children/0/children/0/components/0";
    const std::string missionPath = "scenes/test.json: /entities/16/children/0/components/0";
    // Each case breaks a single rule and keeps the rest of the data valid, because the loop below
    // expects exactly one error. For example, three positions with a wave of 4 fails only on the
    // wave.
    const std::vector<Case> cases = {
        {R"("M")", Mission("M", "Enemies", R"("s")", Stage("s", 0, "")),
         stagePath + "/position: a stage needs spawn positions, found none"},
        {R"("M")", Mission("M", "Enemies", R"("s")", Stage("s", 2, R"("totalEnemiesToSpawn": 3)")),
         stagePath + "/position: 2 spawn positions for totalEnemiesToSpawn 3; expected at least as "
                     "many positions"},
        {R"("M")",
         Mission("M", "Enemies", R"("s")",
                 Stage("s", 3, R"("totalEnemiesToSpawn": 1, "missionType": "Enemy")")),
         stagePath + "/missionType: expected \"Enemies\", \"Chase\", \"MissionReach\" or "
                     "\"MissionCapture\", found \"Enemy\""},
        {R"("M")",
         Mission(
             "M", "Enemies", R"("s")",
             Stage(
                 "s", 3,
                 R"("totalEnemiesToSpawn": 1, "hasWaves": true, "totalWaves": 2, "wavesEnemies": [2])")),
         stagePath +
             "/wavesEnemies: 1 entries for totalWaves 2; expected one enemy count per wave"},
        {R"("M")",
         Mission(
             "M", "Enemies", R"("s")",
             Stage(
                 "s", 3,
                 R"("totalEnemiesToSpawn": 1, "hasWaves": true, "totalWaves": 1, "wavesEnemies": [4])")),
         stagePath + "/wavesEnemies/0: wave 1 asks for 4 enemies at 3 spawn positions"},
        {R"("M")", Mission("M", "Enemies", "", ""),
         missionPath + "/semiMission: a mission needs at least one stage, found none"},
        {R"("M")", Mission("M", "Enemies", R"("s")", Stage("s", 3, R"("totalEnemiesToSpawn": -1)")),
         stagePath + "/totalEnemiesToSpawn: expected a count of 0 or more, found -1"},
        {R"("M")",
         Mission("M", "Enemies", R"("s")",
                 Stage("s", 3, R"("totalEnemiesToSpawn": 1, "hasTimeLimit": true)")),
         stagePath + "/startTime: a stage with a time limit needs a startTime above 0 s, found 0"},
        {R"("M")",
         Mission(
             "M", "Enemies", R"("s")",
             Stage(
                 "s", 3,
                 R"("totalEnemiesToSpawn": 1, "hasWaves": true, "totalWaves": 1, "wavesEnemies": [-2])")),
         stagePath + "/wavesEnemies/0: expected a count of 0 or more, found -2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // A new world for each case keeps a refused scene from affecting the next one.
        ih::World scratch;
        EXPECT_FALSE(ih::InstantiateScene(scratch, *lib,
                                          json::parse(MissionScene(c.ids, c.missions)),
                                          "scenes/test.json", errors));
        // A wrong number of errors ends the whole test here, so errors[0] is never read from an
        // empty list. The expected text is printed to show which case it was.
        ASSERT_EQ(errors.size(), 1u) << c.expected;
        EXPECT_EQ(errors[0], c.expected);
    }
    // A capture mission whose container holds no civilian.
    std::string scene = MissionScene(
        R"("M")",
        Mission("M", "MissionCapture", R"("s")", Stage("s", 2, R"("totalEnemiesToSpawn": 1)")));
    const std::string civilians = R"("civilians": ["Civilian"],)";
    // The text must match the shared scene letter for letter. If it is not found, replace throws
    // on the invalid position and the test fails.
    scene.replace(scene.find(civilians), civilians.size(), "");
    std::vector<std::string> errors;
    ih::World scratch;
    EXPECT_FALSE(
        ih::InstantiateScene(scratch, *lib, json::parse(scene), "scenes/test.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], missionPath +
                             "/missionName: a \"MissionCapture\" mission needs a template in the "
                             "EnemyContainer's civilians, found none");
}

}  // namespace
}  // namespace guardtest

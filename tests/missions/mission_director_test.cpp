// The mission director and its missions: starting by type or at random, the stage draw that
// never repeats the stage just played, and the completion chain back to the caller.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixtures/mission_world.h"

namespace guardtest {
namespace {

using ironhawk::MissionManager;
using ironhawk::SemiMission;

// The fixture gives the tests a Counter component as the caller. Its calls field shows how often a
// completion travelled from the stage through the mission, and where used the director, back to
// whoever started it.
class Director : public MissionWorld {
protected:
    // Counter is registered with the engine's types before the first component of it is added to
    // the caller's entity.
    void SetUp() override {
        MissionWorld::SetUp();
        ih::Types().Add<Counter>();
        counter = world->CreateEntity("Caller")->AddComponent<Counter>();
    }
    ih::Callback<> Callback() { return ih::Callback<>::Bind(counter, &Counter::Hit); }
    // Completes the running stage of a mission as its completion check would.
    void CompleteStage(MissionManager* m) {
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on, with
        // the failure recorded and the stage not completed.
        ASSERT_TRUE(m->currentMission);
        m->currentMission->OnCompleteCurrentMission();
    }
    // Three reach stages of one position each: starting one spawns one reach point.
    static std::string ThreeStages() {
        // The stages differ only in their names, so the name of the running stage's entity tells
        // which one was drawn.
        return Mission("Reach", "MissionReach", R"("s0", "s1", "s2")",
                       Stage("s0", 1, R"("totalEnemiesToSpawn": 1)") + "," +
                           Stage("s1", 1, R"("totalEnemiesToSpawn": 1)") + "," +
                           Stage("s2", 1, R"("totalEnemiesToSpawn": 1)"));
    }
    Counter* counter = nullptr;
};

TEST_F(Director, TheStageDrawNeverRepeatsThePreviousStageAndReachesEveryStage) {
    LoadMissions(R"("Reach")", ThreeStages());
    MissionManager* m = MissionOf("Director/Reach");
    ASSERT_EQ(m->totalSubMissions, 3);
    // Before the first start there is no stage to exclude, which the index -1 stands for.
    EXPECT_EQ(m->previous, -1);
    std::map<std::string, int> played;
    std::string last;
    for (int i = 0; i < 300; ++i) {
        m->StartMissionCaller(Callback());
        ASSERT_TRUE(m->isActive);
        const std::string now = m->currentMission->entity()->name();
        EXPECT_NE(now, last) << "start " << i;
        // The index in previous is set when a stage starts, not when it completes, so during play
        // it already points at the running stage.
        EXPECT_EQ(m->semiMission[size_t(m->previous)]->entity()->name(), now);
        ++played[now];
        last = now;
        // Each stage is completed before the next start, because a mission that is still active
        // refuses to draw another one.
        CompleteStage(m);
        EXPECT_FALSE(m->isActive);
    }
    EXPECT_EQ(counter->calls, 300);
    ASSERT_EQ(played.size(), 3u);
    // An even draw gives each of the three stages about 100 of the 300 starts. The bound of 60
    // leaves wide room for chance and still catches a stage that is rarely drawn.
    for (auto& [name, n] : played) EXPECT_GT(n, 60) << name;
}

TEST_F(Director, AOneStageMissionPlaysItsStageAgainAndSaysSo) {
    LoadMissions(R"("Reach")", Mission("Reach", "MissionReach", R"("s0")",
                                       Stage("s0", 1, R"("totalEnemiesToSpawn": 1)")));
    MissionManager* m = MissionOf("Director/Reach");
    for (int i = 0; i < 3; ++i) {
        m->StartMissionCaller(Callback());
        ASSERT_TRUE(m->isActive) << "start " << i;
        // With one stage the rule against repeats cannot hold, so index 0 is drawn each time
        // instead of the start failing or searching on.
        EXPECT_EQ(m->previous, 0);
        CompleteStage(m);
    }
    EXPECT_EQ(counter->calls, 3);
    // Three starts give two messages: the first has no previous stage to repeat, the second and
    // third do.
    EXPECT_EQ(LogCount("Reach: a single stage to draw from; it plays again"), 2u)
        << "not the first start";
}

TEST_F(Director, ARandomStartOnALevelWithOneMissionStartsThatMissionOnEveryDraw) {
    LoadMissions(R"("Reach")", ThreeStages());
    MissionManager* m = MissionOf("Director/Reach");
    int second = 0;
    for (int i = 0; i < 100; ++i) {
        // The start goes through the director here, so completing the stage must clear hasMission
        // as well, or the next draw would be refused.
        director()->StartMission(Callback());
        ASSERT_TRUE(director()->hasMission);
        ASSERT_EQ(director()->currentMission.get(), m) << "draw " << i;
        CompleteStage(m);
        EXPECT_FALSE(director()->hasMission) << "EndMission runs through the mission's callback";
    }
    // The draw picks between two indexes even when the level has one mission. An index of 1 is
    // then outside the list and mission 0 starts instead, and the log line counted here is written
    // for just those draws.
    second =
        int(Lines({{"ev", "log"}, {"msg", "Director: drew mission 1 of 1; starting mission 0"}})
                .size());
    // With a chance of 0.39 the count over 100 draws has a standard deviation of about 5, so 20
    // and 60 lie roughly four deviations from the expected 39.
    EXPECT_GT(second, 20) << "the draw reaches index 1 about 39 times in 100";
    EXPECT_LT(second, 60);
    EXPECT_EQ(counter->calls, 100);
    EXPECT_EQ(LogCount("Mission Completed"), 100u);
}

TEST_F(Director, ARandomStartDrawsTheSecondMissionAboutFourTimesInTen) {
    LoadMissions(R"("Enemies", "Reach")", Mission("Enemies", "Enemies", R"("e0")",
                                                  Stage("e0", 1, R"("totalEnemiesToSpawn": 1)")) +
                                              "," + ThreeStages());
    MissionManager* reach = MissionOf("Director/Reach");
    int second = 0;
    for (int i = 0; i < 1000; ++i) {
        director()->StartMission(Callback());
        MissionManager* m = director()->currentMission.get();
        ASSERT_TRUE(m);
        // The comparison adds 1 when the drawn mission is Reach, the second in the list, and 0
        // when it is Enemies.
        second += m == reach;
        CompleteStage(m);
    }
    // The limits lie 50 to either side of 390, a little over three standard deviations of about 15
    // for 1000 draws.
    EXPECT_GT(second, 340);
    EXPECT_LT(second, 440);
}

TEST_F(Director, StartingByTypeFindsTheMissionByItsExactNameAndFallsBackToTheFirst) {
    LoadMissions(R"("Reach", "Enemies")",
                 ThreeStages() + "," +
                     Mission("Enemies", "Enemies", R"("e0")",
                             Stage("e0", 1, R"("totalEnemiesToSpawn": 1)")));
    EXPECT_EQ(director()->missonManager("Enemies"), 1);
    // An unknown name gives index 0, the same value as a match on the first mission, so the result
    // alone does not tell whether the name was found.
    EXPECT_EQ(director()->missonManager("Enemy"), 0);
    director()->StartMission(Callback(), "Enemies");
    EXPECT_TRUE(MissionOf("Director/Enemies")->isActive);
    EXPECT_FALSE(director()->hasMission) << "a typed start is not a random one";
    // The typed start is accepted while Enemies is still running, so both missions are active at
    // once. The refusal of a second start applies to random starts.
    director()->StartMission(Callback(), "Enemy");
    EXPECT_TRUE(MissionOf("Director/Reach")->isActive);
    CompleteStage(MissionOf("Director/Enemies"));
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(LogCount("Mission Completed"), 1u);
    // EndMission is called directly here, after the completion has already reached the caller
    // once. It invokes the stored callback again, which takes the count from 1 to 2.
    director()->EndMission();
    EXPECT_EQ(counter->calls, 2) << "the caller's callback is kept";
}

TEST_F(Director, ARandomStartWhileOneRunsIsRefusedAndLeavesTheRunningOne) {
    LoadMissions(R"("Reach")", ThreeStages());
    director()->StartMission(Callback());
    MissionManager* m = director()->currentMission.get();
    SemiMission* stage = m->currentMission.get();
    director()->StartMission(Callback());
    EXPECT_EQ(LogCount("Already has a  mission"), 1u);
    EXPECT_EQ(m->currentMission.get(), stage);
    // The mission has its own guard below the director's: asked directly for a random stage, it
    // logs the name of the running one and keeps it.
    m->StartRandomMission();
    EXPECT_EQ(LogCount("already mission active " + stage->entity()->name()), 1u);
}

TEST_F(Director, AStageThatCompletesWithoutTheMissionsCallbackEndsTheMissionAtTheDirector) {
    LoadMissions(R"("Reach")", ThreeStages());
    director()->StartMission(Callback());
    MissionManager* m = director()->currentMission.get();
    // Emptying the mission's callback forces the other route, in which the mission reports its end
    // to the director itself.
    m->currentAction = {};
    CompleteStage(m);
    EXPECT_EQ(counter->calls, 1) << "through the director's EndMission";
    // A second completion finds no active mission. It logs that and stops before the director, so
    // the caller is not called twice.
    m->OnMissionComplete();
    EXPECT_EQ(LogCount("No is active"), 1u);
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(Director, ARandomStartClearsTheLeftoversOfEarlierStages) {
    LoadMissions(R"("Reach")", ThreeStages());
    // A Ref turns false once its entity is destroyed, which lets the test ask after the frame
    // which of the two objects survived.
    const ih::Ref<ih::Entity> leftover(world->Instantiate(*lib->FindTemplate("Soldier")));
    const ih::Ref<ih::Entity> car(Any("Car0"));
    // Both objects are put on the same list, so the car survives because of what it is, not
    // because it was left off. The list is emptied all the same.
    container()->garbageCollector = {leftover, car};
    director()->StartMission(Callback());
    Frame();
    EXPECT_FALSE(leftover);
    EXPECT_TRUE(car) << "the scene's own AI cars stay";
    EXPECT_TRUE(container()->garbageCollector.empty());
}

}  // namespace
}  // namespace guardtest

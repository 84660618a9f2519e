// The persistent sound player and the button-click player.
#include "base/sound_manager.h"

#include <map>

#include "base/global_sound_manager.h"
#include "shell/shell_fixtures.h"

namespace shelltest {
namespace {

using ironhawk::GlobalSoundManager;
using ironhawk::SoundManager;

// Runs the two sound players inside a small headless game and checks them by source state and by
// the lines the game logs for sound. Each test gets its own game, loaded on a scene holding one
// sound manager, and finds clips by id in that game's library. Tests that care only about later
// calls take a mark first and read the log from there on.
const char* kMenu = R"({"entities": [{"name": "Menu"}]})";

class Sound : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use sm without
    // checking it.
    void SetUp() override {
        game = std::make_unique<Game>(std::vector<std::pair<std::string, std::string>>{
            {"Menu", std::string(R"({"entities": [)") + kSoundManager + "]}"}, {"Other", kMenu}});
        game->Load("Menu");
        game->Frame();
        sm = SoundManager::Instance.get();
        ASSERT_TRUE(sm);
    }
    ih::AudioClip* Clip(const char* id) { return game->lib->FindAsset<ih::AudioClip>(id); }
    std::unique_ptr<Game> game;
    SoundManager* sm = nullptr;
};

TEST_F(Sound, BackgroundSourcesLoopFromSceneStart) {
    EXPECT_TRUE(sm->bgAmbientCity->loop);
    EXPECT_TRUE(sm->bgMission->loop);
    EXPECT_FALSE(sm->effects->loop);
}

TEST_F(Sound, EffectsOverlapAndStopObjectiveSoundCutsThemAll) {
    sm->EffectsSounds(Clip("onComplete"));
    sm->EffectsSounds(Clip("buttonSound"));
    EXPECT_EQ(sm->effects->oneShotCount(), 2);
    // A frame passes to show that the two one-shots are still counted after an update, not just
    // right after the calls.
    game->Frame();
    EXPECT_EQ(sm->effects->oneShotCount(), 2);
    sm->StopObjectiveSound();
    EXPECT_EQ(sm->effects->oneShotCount(), 0);
}

TEST_F(Sound, CityBgSoundRestartsTheSameClipAndReplacesAnother) {
    sm->CityBgSound(Clip("citybg"));
    game->RunFor(2);
    EXPECT_NEAR(sm->bgAmbientCity->time(), 2, 0.05);
    sm->CityBgSound(Clip("citybg"));
    // Back to 0 from about 2 s: asking for the clip that is already playing starts it over instead
    // of being ignored.
    EXPECT_EQ(sm->bgAmbientCity->time(), 0);
    sm->CityBgSound(Clip("onComplete"));
    EXPECT_EQ(sm->bgAmbientCity->playingClip(), Clip("onComplete"));
    EXPECT_EQ(game->Sounds("SoundManager/CityAmbience"),
              (std::vector<std::string>{"play:citybg", "play:citybg", "play:onComplete"}));
}

TEST_F(Sound, MissionMusicStopsThenTakesTheNewClip) {
    sm->MisssionBgSound(Clip("citybg"));
    sm->MisssionBgSound(Clip("onComplete"));
    // A dash stands for no clip: the first call stops a source that has none yet. "stop:citybg" in
    // the second call shows the stop comes before the clip is swapped; the other order would log
    // "stop:onComplete".
    EXPECT_EQ(
        game->Sounds("SoundManager/MissionMusic"),
        (std::vector<std::string>{"stop:-", "play:citybg", "stop:citybg", "play:onComplete"}));
    EXPECT_TRUE(sm->bgMission->isPlaying());
}

TEST_F(Sound, PauseAllAndResumeAllActOnTheThreeSourcesInOrder) {
    sm->CityBgSound(Clip("citybg"));
    // Marked after the city clip starts, so that its own "play" line stays out of the order
    // compared below.
    const size_t mark = game->Mark();
    sm->PauseAll();
    sm->ResumeAll();
    std::vector<std::string> order;
    for (auto& l : game->Lines("sound", mark))
        order.push_back(l["source"].get<std::string>() + " " + l["op"].get<std::string>());
    // Resuming logs "play" on all three sources, even the two this test never started.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "SoundManager/CityAmbience pause", "SoundManager/MissionMusic pause",
                         "SoundManager/Effects pause", "SoundManager/CityAmbience play",
                         "SoundManager/MissionMusic play", "SoundManager/Effects play"}));
    EXPECT_TRUE(sm->bgAmbientCity->isPlaying());
}

TEST_F(Sound, MaleDeathSoundNeverPlaysTheLastOfTheList) {
    std::map<std::string, int> played;
    const size_t mark = game->Mark();
    // The pick is random, so many draws are needed: with an even choice of two clips, missing one
    // in 300 draws has a chance of about 1 in 2^299.
    for (int i = 0; i < 300; ++i) sm->playMaleDeathSound();
    for (auto& l : game->Lines("sound", mark)) ++played[l["clip"]];
    EXPECT_EQ(played.count("death3"), 0u);
    EXPECT_GT(played["death1"], 0);
    EXPECT_GT(played["death2"], 0);

    sm->maleDeathSounds = {Clip("death3")};  // one clip: that one
    sm->playMaleDeathSound();
    EXPECT_EQ(game->Sounds("SoundManager/Effects").back(), "oneshot:death3");

    const size_t before = game->Mark();
    sm->playFemaleDeathSound();  // an empty list: a warning, nothing played
    EXPECT_TRUE(game->Lines("sound", before).empty());
    EXPECT_EQ(game->Lines("log", before).back()["level"], "warning");
}

TEST_F(Sound, AnEmptySourceSlotIsSkipped) {
    sm->effects = nullptr;
    sm->bgMission = nullptr;
    const size_t mark = game->Mark();
    sm->EffectsSounds(Clip("onComplete"));
    sm->StopObjectiveSound();
    sm->MisssionBgSound(Clip("citybg"));
    sm->PauseAll();
    EXPECT_EQ(game->Sounds("SoundManager/CityAmbience", mark), std::vector<std::string>{"pause:-"});
    // Counts lines from every source: of the four calls, only PauseAll reaches the one source
    // left.
    EXPECT_EQ(game->Lines("sound", mark).size(), 1u);
}

TEST_F(Sound, GlobalSoundManagerIsCreatedOnDemandAndPlaysOnItsSource) {
    GlobalSoundManager* g = GlobalSoundManager::Instance();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->entity()->name(), "(singleton) ironhawk::GlobalSoundManager");
    EXPECT_TRUE(game->w().IsPersistent(g->entity()));
    g->playThisEffect(Clip("buttonSound"));  // no source yet: nothing
    g->audioSource = g->entity()->AddComponent<ih::AudioSource>();
    g->playThisEffect(Clip("buttonSound"));
    // Exactly 1: the call made before the source existed was dropped, not kept for later.
    EXPECT_EQ(g->audioSource->oneShotCount(), 1);
    // "Other" holds a single bare entity, so the manager found afterwards can't have come from
    // that scene.
    ASSERT_TRUE(game->scenes().LoadScene("Other"));
    game->Frame();
    EXPECT_EQ(GlobalSoundManager::Instance(), g);
}

}  // namespace
}  // namespace shelltest

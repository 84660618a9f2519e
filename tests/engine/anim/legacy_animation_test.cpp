/*
 * Plays named clips directly, with no state graph, on a player loaded from scene text. Tests start
 * or fade clips, run frames of 1/60 s and read which clips play, their time and their weight. Clip
 * time follows the world's scaled clock.
 */
#include "anim_test_util.h"

using namespace ih;
using namespace animtest;

namespace {

class Legacy : public AnimWorld {
protected:
    // Each call adds an entity named Mech, and the lookup goes by that name, so a test calls this
    // once.
    LegacyAnimation* MakePlayer() {
        std::vector<std::string> errors;
        EXPECT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [{"name": "Mech",
            "components": [{"type": "LegacyAnimation", "clip": "idle", "clips": [
                {"name": "idle", "length": 2, "loop": true}, {"name": "walk", "length": 1, "loop": true},
                {"name": "shoot", "length": 0.5}]}]}]})"),
                                     "scenes/m.json", errors))
            << errors[0];
        return world.Find("Mech")->GetComponent<LegacyAnimation>();
    }
};

TEST_F(Legacy, NonLoopingClipStopsAfterItsLengthInGameTime) {
    LegacyAnimation* p = MakePlayer();
    EXPECT_TRUE(p->IsPlaying("idle")) << "plays its clip at creation";
    EXPECT_TRUE(p->Play("shoot"));
    EXPECT_FALSE(p->IsPlaying("idle"));
    // The clip lasts 30 frames; the checks stand at 29 and 31.
    Frames(world, 29);  // 0.48 s
    EXPECT_TRUE(p->IsPlaying("shoot"));
    EXPECT_NEAR(p->ClipTime("shoot"), 29 * kFrame, 1e-4);
    Frames(world, 2);
    EXPECT_FALSE(p->IsPlaying("shoot"));
    EXPECT_FALSE(p->IsPlaying());

    // Game time, not real time: frozen at a tiny scale, the clip holds.
    p->Play("shoot");
    world.SetTimeScale(1e-5f);
    // Two real seconds at this scale move the clip by only 0.00002 s.
    Frames(world, 120);
    EXPECT_TRUE(p->IsPlaying("shoot"));
    world.SetTimeScale(1);
    Frames(world, 31);
    EXPECT_FALSE(p->IsPlaying("shoot"));

    p->Play("walk");
    Frames(world, 150);
    EXPECT_TRUE(p->IsPlaying("walk")) << "a looping clip plays on";
    // 150 frames are 2.5 s, and the time wraps at the clip's 1 s length, leaving 0.5.
    EXPECT_NEAR(p->ClipTime("walk"), 0.5f, 1e-3);
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
}

TEST_F(Legacy, CrossFadeKeepsTheOldClipUntilTheFadeEnds) {
    LegacyAnimation* p = MakePlayer();
    Frames(world, 6);
    // The fade length is in seconds here, unlike the animator's fraction: 30 frames, so 15 give
    // equal weights and 31 finish it.
    EXPECT_TRUE(p->CrossFade("walk", 0.5f));
    Frames(world, 15);
    EXPECT_TRUE(p->IsPlaying("idle"));
    EXPECT_TRUE(p->IsPlaying("walk"));
    EXPECT_NEAR(p->Weight("walk"), 0.5f, 0.02f);
    EXPECT_NEAR(p->Weight("idle"), 0.5f, 0.02f);
    Frames(world, 16);
    EXPECT_FALSE(p->IsPlaying("idle"));
    EXPECT_TRUE(p->IsPlaying("walk"));
    EXPECT_FLOAT_EQ(p->Weight("walk"), 1);
}

TEST_F(Legacy, UnknownClipWarnsOnceAndKeepsWhatPlays) {
    LogCapture log;
    LegacyAnimation* p = MakePlayer();
    // A failed Play must leave the current clip alone. Both calls name the same missing clip and
    // share one warning.
    EXPECT_FALSE(p->Play("dance"));
    EXPECT_FALSE(p->CrossFade("dance", 0.2f));
    EXPECT_TRUE(p->IsPlaying("idle"));
    EXPECT_FALSE(p->IsPlaying("dance"));
    EXPECT_EQ(log.Count("Mech:LegacyAnimation: no animation clip \"dance\""), 1);
}

}  // namespace

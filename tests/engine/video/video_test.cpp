/*
 * Checks that a full-screen video suspends the world: the real clock runs on while game time and
 * component frames stand still. The fixture lists two clips, installs the video system and runs
 * one frame, and the tests then start videos and step the world until the end callbacks arrive.
 * Trace lines show which videos started and in what order. Unknown files, refused clips, queued
 * videos and a world without a video system are covered too.
 */
#include "fixtures/log_capture.h"
#include "engine/video/video.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/content.h"
#include "engine/core/core_types.h"
#include "engine/runtime/trace.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_types.h"

using namespace ih;

namespace {

constexpr float kFrame = 1 / 60.f;

using fixtures::LogCapture;

// Counts the frames the game really runs.
class Ticker : public Component {
    IH_OBJECT(Ticker, Component)
public:
    static void Describe(TypeBuilder<Ticker>&) {}
    int frames = 0;
    // RunFrame can be called without this running, and that difference is how the tests see a
    // suspended game.
    void OnFrame() override { ++frames; }
};

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        // The types must be registered before AddAssets, which has to recognise VideoClip in the
        // JSON.
        RegisterCoreTypes();
        RegisterVideoTypes();
        std::vector<std::string> errors;
        ASSERT_TRUE(lib.AddAssets(json::parse(R"({"assets": [
            {"type": "VideoClip", "id": "robot", "file": "Robot.mp4", "length": 3},
            {"type": "VideoClip", "id": "car", "file": "videos/Car.mp4", "length": 1}]})"),
                                  "assets/videos.json", errors))
            << errors[0];
        trace = world.AddSystem<Trace>(nullptr, true);
        InstallVideo(world, &lib);
        ticker = world.CreateEntity("Game")->AddComponent<Ticker>();
        // One frame has passed before a test body starts, which is why the trace line expected
        // below carries frame 1 and time 0.016667.
        world.RunFrame(kFrame);
    }
    std::vector<std::string> Videos() const {
        std::vector<std::string> out;
        for (auto& l : trace->lines())
            if (l["ev"] == "video") out.push_back(l["file"]);
        return out;
    }
    // Runs frames until `done`, at most `limit`.
    void RunUntil(const bool& done, int limit = 1000) {
        for (int i = 0; i < limit && !done; ++i) world.RunFrame(kFrame);
    }
    ContentLibrary lib;
    World world;
    Trace* trace = nullptr;
    Ticker* ticker = nullptr;
};

TEST_F(Video, ThreeSecondVideoFreezesTheGameAndMovesTheRealClock) {
    const double game0 = world.time().time, real0 = world.time().realtime;
    const int frames0 = ticker->frames;
    bool ended = false;
    double endGame = 0, endReal = 0;
    // The clocks are read inside the callback, at the moment the video ends, so nothing that runs
    // later can alter the measurement.
    PlayFullScreenVideo(world, "Robot.mp4", [&] {
        ended = true;
        endGame = world.time().time;
        endReal = world.time().realtime;
    });
    EXPECT_EQ(Videos(), std::vector<std::string>{"Robot.mp4"});
    EXPECT_EQ(trace->lines().back().dump(),
              R"({"f":1,"t":0.016667,"rt":0.016667,"ev":"video","file":"Robot.mp4"})");
    EXPECT_TRUE(world.suspended());
    EXPECT_EQ(world.GetSystem<VideoSystem>()->playing(), "Robot.mp4");
    RunUntil(ended);
    ASSERT_TRUE(ended);
    EXPECT_EQ(endGame, game0);
    // Three seconds are 180 steps of 1/60, and half a step of tolerance means that ending one
    // frame early or late fails.
    EXPECT_NEAR(endReal - real0, 3.0, kFrame / 2);
    EXPECT_EQ(ticker->frames, frames0) << "no game frame ran during the video";
    EXPECT_EQ(world.GetSystem<VideoSystem>()->playing(), "");
    world.RunFrame(kFrame);
    EXPECT_GT(world.time().time, game0);
    EXPECT_EQ(ticker->frames, frames0 + 1);
}

TEST_F(Video, UnknownVideoWarnsAndTheGameGoesOn) {
    LogCapture log;
    int ended = 0;
    const double game0 = world.time().time;
    PlayFullScreenVideo(world, "Missing.mp4", [&] { ++ended; });
    EXPECT_EQ(log.Count("unknown video \"Missing.mp4\""), 1);
    EXPECT_FALSE(world.suspended());
    EXPECT_EQ(ended, 0) << "onEnd waits for the next frame";
    world.RunFrame(kFrame);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(world.time().time, game0);
    EXPECT_TRUE(Videos().empty());
}

TEST_F(Video, FoundByFileNameAndQueuedBehindASuspension) {
    auto& videos = *world.GetSystem<VideoSystem>();
    EXPECT_FLOAT_EQ(videos.Length("Car.mp4"), 1);
    EXPECT_FLOAT_EQ(videos.Length("videos/Car.mp4"), 1);
    LogCapture log;
    // A negative length is refused and a second listing of the same file is rejected, so Robot.mp4
    // keeps its length of 3 instead of 9.
    EXPECT_FALSE(videos.Add("Bad.mp4", -1));
    EXPECT_FALSE(videos.Add("Robot.mp4", 9));
    EXPECT_EQ(log.Count("refused"), 1);
    EXPECT_EQ(log.Count("listed twice"), 1);
    EXPECT_FLOAT_EQ(videos.Length("Robot.mp4"), 3);

    std::vector<std::string> ends;
    const double real0 = world.time().realtime, game0 = world.time().time;
    PlayFullScreenVideo(world, "Robot.mp4", [&] { ends.push_back("robot"); });
    PlayFullScreenVideo(world, "Car.mp4", [&] { ends.push_back("car"); });
    // Both videos were requested before a frame ran, but only the first has started; the second
    // waits its turn.
    EXPECT_EQ(Videos(), std::vector<std::string>{"Robot.mp4"});
    bool both = false;
    for (int i = 0; i < 1000 && !both; ++i) {
        world.RunFrame(kFrame);
        both = ends.size() == 2;
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"robot", "car"}));
    EXPECT_EQ(Videos(), (std::vector<std::string>{"Robot.mp4", "Car.mp4"}));
    // The lengths add up to 3 + 1 = 4 seconds, and the tolerance leaves room for the game frame
    // between the videos and for frame rounding.
    EXPECT_NEAR(world.time().realtime - real0, 4.0, 2.5 * kFrame);
    EXPECT_NEAR(world.time().time - game0, kFrame, 1e-6) << "one game frame between the two videos";
}

TEST(VideoWithoutSystem, IsAnErrorAndEndsAtOnce) {
    fixtures::ExpectedErrors expected{"no video system in this world"};
    World w;
    bool ended = false;
    PlayFullScreenVideo(w, "Robot.mp4", [&] { ended = true; });
    // The callback has to come during the call itself, since no frame is ever run in this world.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w.suspended());
}

}  // namespace

/*
 * Runs audio sources and listeners in a world without sound output checks, reading their state and
 * the trace of sound events instead. The fixture loads clips, then a scene with a silent looping
 * source and one that plays on creation; tests call the sources and step frames of 1/60 s.
 * Playback advances with real time scaled by pitch, not with game time. Clips that end by
 * themselves leave no trace line, unlike calls to play, pause or stop.
 */
#include "fixtures/log_capture.h"
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core/content.h"
#include "engine/core/core_types.h"
#include "engine/runtime/trace.h"

using namespace ih;

namespace {

constexpr float kFrame = 1 / 60.f;

void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.RunFrame(kFrame);
}

using fixtures::LogCapture;

class Audio : public ::testing::Test {
protected:
    // The order matters: types before JSON, the trace before the scene so that the play on
    // creation is recorded, and clips before the scene that names them by id. A failed ASSERT here
    // keeps the test body from running with null sources.
    void SetUp() override {
        RegisterCoreTypes();
        RegisterAudioTypes();
        InstallAudio(world);
        trace = world.AddSystem<Trace>(nullptr, true);
        std::vector<std::string> errors;
        ASSERT_TRUE(lib.AddAssets(json::parse(R"({"assets": [
            {"type": "AudioClip", "id": "music", "length": 4, "file": "audio/music.ogg"},
            {"type": "AudioClip", "id": "one", "length": 1},
            {"type": "AudioClip", "id": "shot", "length": 1},
            {"type": "AudioClip", "id": "voice", "length": 2}]})"),
                                  "assets/audio.json", errors))
            << errors[0];
        ASSERT_TRUE(InstantiateScene(
            world, lib, json::parse(R"({"entities": [{"name": "SoundManager", "children": [
            {"name": "effects", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.8,
                                                "priority": 10, "spatialBlend": 0.5}]},
            {"name": "ambience", "components": [{"type": "AudioSource", "clip": "one", "playOnCreate": true}]}]}]})"),
            "scenes/sound.json", errors))
            << errors[0];
        effects = world.Find("SoundManager/effects")->GetComponent<AudioSource>();
        ambience = world.Find("SoundManager/ambience")->GetComponent<AudioSource>();
    }
    AudioClip* Clip(const char* id) { return lib.FindAsset<AudioClip>(id); }
    // Copies the matching lines in the order they were recorded.
    std::vector<ojson> Events(const std::string& ev) const {
        std::vector<ojson> out;
        for (auto& l : trace->lines())
            if (l["ev"] == ev) out.push_back(l);
        return out;
    }
    // Flattens each sound event to "source op clip", such as "SoundManager/effects play music", so
    // a test can compare a whole sequence at once. A null clip becomes the word null, since
    // reading it as a string would throw.
    std::vector<std::string> SoundOps() const {
        std::vector<std::string> out;
        for (auto& l : Events("sound"))
            out.push_back(l["source"].get<std::string>() + " " + l["op"].get<std::string>() + " " +
                          (l["clip"].is_null() ? "null" : l["clip"].get<std::string>()));
        return out;
    }
    // Outlives the world, being declared first; the sources point at clips held here.
    ContentLibrary lib;
    World world;
    Trace* trace = nullptr;
    // Owned by the world and found again for each test.
    AudioSource* effects = nullptr;
    AudioSource* ambience = nullptr;
};

// One-shots are counted apart from the main clip: they neither replace it nor change what
// playingClip returns. They end one by one, while Stop ends them together with the loop.
TEST_F(Audio, OneShotsPlayOnTopOfALoopingClipAndStopCutsAll) {
    EXPECT_FLOAT_EQ(effects->effectiveVolume(), 0.8f);
    EXPECT_EQ(effects->priority, 10);
    EXPECT_TRUE(ambience->isPlaying()) << "playOnCreate";
    effects->Play();
    effects->PlayOneShot(Clip("shot"));
    effects->PlayOneShot(Clip("voice"), 0.5f);  // the same frame: both overlap
    Frames(world, 30);
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_EQ(effects->playingClip(), Clip("music"));
    EXPECT_EQ(effects->oneShotCount(), 2);
    Frames(world, 31);  // 1.02 s: "shot" is over, "voice" goes on
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_EQ(effects->oneShotCount(), 1);
    ASSERT_EQ(effects->oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(effects->oneShots()[0].volumeScale, 0.5f);
    // Now 301 frames or 5.02 s: the 2 s voice has ended, and the 4 s loop has wrapped to about
    // 1.02.
    Frames(world, 240);
    EXPECT_TRUE(effects->isPlaying()) << "a looping clip plays until stopped";
    EXPECT_EQ(effects->oneShotCount(), 0);
    EXPECT_GE(effects->time(), 0);
    EXPECT_LT(effects->time(), 4);

    effects->PlayOneShot(Clip("voice"));
    effects->Stop();
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(effects->oneShotCount(), 0);
    // Stop writes one line, for the main clip, though it also cut a one-shot.
    EXPECT_EQ(SoundOps(),
              (std::vector<std::string>{
                  "SoundManager/ambience play one", "SoundManager/effects play music",
                  "SoundManager/effects oneshot shot", "SoundManager/effects oneshot voice",
                  "SoundManager/effects oneshot voice", "SoundManager/effects stop music"}));
}

// The expected real time is length over the absolute pitch: 3 s at -2 last 1.5 s.
struct PitchCase {
    const char* name;
    float length, pitch, realSeconds;
};

class PitchOnRealClock : public Audio, public ::testing::WithParamInterface<PitchCase> {};

// With game time almost frozen, a source must still finish on the real clock.
TEST_P(PitchOnRealClock, EndsAfterLengthOverPitchWhileGameTimeIsFrozen) {
    const PitchCase& c = GetParam();
    auto* clip = Clip("music");
    // Changes the loaded clip itself, which is harmless to other tests because each has its own
    // library.
    clip->length = c.length;
    effects->loop = false;
    effects->pitch = c.pitch;
    world.SetTimeScale(1e-5f);
    const double gameStart = world.time().time;
    effects->Play();
    const int frames = int(std::lround(c.realSeconds * 60));
    // Stops two frames short of the end. For the -2 row that is 88 of 90 frames, and 88 / 60 * 2
    // gives 2.93 of the 3 s; time counts upwards even when playing backwards.
    Frames(world, frames - 2);
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_NEAR(effects->time(), (frames - 2) * kFrame * std::fabs(c.pitch), 1e-3);
    // One frame past the end, to absorb rounding. A finished source reports time 0 again.
    Frames(world, 3);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_FLOAT_EQ(effects->time(), 0);
    EXPECT_LT(world.time().time - gameStart, 0.001) << "the game clock stood still";
}

INSTANTIATE_TEST_SUITE_P(Table, PitchOnRealClock,
                         ::testing::Values(PitchCase{"Normal", 1, 1, 1},
                                           PitchCase{"Double", 1, 2, 0.5f},
                                           PitchCase{"Half", 1, 0.5f, 2},
                                           PitchCase{"Backwards", 3, -2, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pausing holds both the main clip and its one-shots, and both resume from where they stood.
TEST_F(Audio, PausedTimeDoesNotCount) {
    effects->clip = Clip("one");
    effects->loop = false;
    effects->Play();
    effects->PlayOneShot(Clip("voice"));
    Frames(world, 30);
    effects->Pause();
    // Three seconds, longer than either clip, so any time counted during the pause would end them.
    Frames(world, 180);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_TRUE(effects->isPaused());
    EXPECT_NEAR(effects->time(), 0.5f, 1e-3);
    EXPECT_EQ(effects->oneShotCount(), 1) << "the one-shot waits with the source";
    effects->UnPause();
    Frames(world, 28);  // 0.97 s played
    EXPECT_TRUE(effects->isPlaying());
    Frames(world, 4);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(effects->oneShotCount(), 1);  // 2 s long, 1.03 s played
    // 122 frames played in total, or 2.03 s, just past the voice's 2 s.
    Frames(world, 60);
    EXPECT_EQ(effects->oneShotCount(), 0);
    const auto ops = SoundOps();
    // The main clip has ended since, yet "unpause" is still the last entry: a natural end is not
    // traced.
    EXPECT_EQ(std::vector<std::string>(ops.end() - 2, ops.end()),
              (std::vector<std::string>{"SoundManager/effects pause one",
                                        "SoundManager/effects unpause one"}));
}

TEST_F(Audio, PitchChangeCountsFromTheFrameItIsMade) {
    effects->clip = Clip("voice");
    effects->loop = false;
    effects->Play();
    Frames(world, 60);
    effects->pitch = 2;
    Frames(world, 29);  // 1 + 0.97
    EXPECT_TRUE(effects->isPlaying());
    Frames(world, 2);
    EXPECT_FALSE(effects->isPlaying());
}

// Accepted volumes are clamped to 0..1 and traced as clamped; NaN is refused, keeps the old value
// and leaves no event, hence three events for four calls.
TEST_F(Audio, ListenerVolumeIsTracedAndListenersFollowEnabling) {
    AudioListenerVolume::Set(world, 0);
    EXPECT_FLOAT_EQ(AudioListenerVolume::Get(world), 0);
    Frames(world, 1);
    AudioListenerVolume::Set(world, 0.8f);
    AudioListenerVolume::Set(world, 2);  // clamped
    LogCapture log;
    AudioListenerVolume::Set(world, NAN);
    EXPECT_EQ(log.Count("refused"), 1);
    EXPECT_FLOAT_EQ(AudioListenerVolume::Get(world), 1);
    auto ev = Events("listener.volume");
    ASSERT_EQ(ev.size(), 3u);
    // Compares the raw text, which also fixes the order of the keys.
    EXPECT_EQ(ev[0].dump(), R"({"f":0,"t":0.0,"rt":0.0,"ev":"listener.volume","value":0.0})");
    // Compared with the double 0.8, which a plainly widened 0.8f would not equal, so the trace has
    // to store a rounded value.
    EXPECT_EQ(ev[1]["value"], 0.8);
    EXPECT_EQ(ev[2]["value"], 1.0);

    auto* a = world.CreateEntity("CamA")->AddComponent<AudioListener>();
    auto* b = world.CreateEntity("CamB")->AddComponent<AudioListener>();
    auto* audio = world.GetSystem<AudioSystem>();
    // The first enabled listener holds the role. It passes on when that one is disabled or
    // destroyed, and enabling the first again does not take it back.
    EXPECT_EQ(audio->listener(), a);
    a->SetEnabled(false);
    EXPECT_EQ(audio->listener(), b);
    a->SetEnabled(true);
    EXPECT_EQ(audio->listener(), b);
    world.Destroy(b->entity());
    Frames(world, 1);
    EXPECT_EQ(audio->listener(), a);
}

// Calls on a disabled source are ignored with a warning and leave no trace. Disabling silences a
// source at once, also without a stop event.
TEST_F(Audio, DisabledSourceDoesNotPlayAndDisablingSilences) {
    LogCapture log;
    effects->Play();
    ambience->SetEnabled(false);
    EXPECT_FALSE(ambience->isPlaying());
    ambience->Play();
    ambience->PlayOneShot(Clip("shot"));
    EXPECT_FALSE(ambience->isPlaying());
    EXPECT_EQ(log.Count("SoundManager/ambience:AudioSource: Play on a disabled audio source"), 1);
    EXPECT_EQ(log.Count("PlayOneShot on a disabled audio source"), 1);
    effects->PlayOneShot(nullptr);
    EXPECT_EQ(log.Count("PlayOneShot without a clip"), 1);
    // Deactivating the parent reaches the child sources. With the ambience already disabled, the
    // system's list is then empty, as it holds enabled sources only.
    world.Find("SoundManager")->SetActive(false);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(SoundOps(), (std::vector<std::string>{"SoundManager/ambience play one",
                                                    "SoundManager/effects play music"}));
    EXPECT_EQ(world.GetSystem<AudioSystem>()->sources().size(), 0u);
}

// A source can be created and started in a world with no audio system yet; installing one takes it
// in. A repeated install returns the same system and does not list the source twice.
TEST_F(Audio, SourcesCreatedBeforeTheSystemJoinIt) {
    World w;
    auto* s = w.CreateEntity("S")->AddComponent<AudioSource>();
    s->clip = Clip("one");
    s->Play();
    auto& audio = InstallAudio(w);
    EXPECT_EQ(&InstallAudio(w), &audio) << "installed once";
    ASSERT_EQ(audio.sources().size(), 1u);
    EXPECT_EQ(audio.sources()[0], s);
    // 61 frames pass the clip's 1 s length, so the source must have ended under the new system.
    Frames(w, 61);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace

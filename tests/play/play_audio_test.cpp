// The sound device output on OpenAL's null device (mixes in real time, plays to nowhere), fed
// by real audio sources, with a WAV file written by the test.
#if __has_include(<SDL.h>) && defined(IH_PLAY_AUDIO)
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/host.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_output.h"
#include "engine/core/content.h"
#include "engine/core/world.h"

namespace {

using namespace ih;
namespace fs = std::filesystem;
using json = nlohmann::json;

// Fixture with a world, one audio source and a real device output reading from a temporary folder.
// The tests change the source, run a frame, then ask the device how many voices it is playing.
class DeviceAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft reads this variable to pick its backend, so it is set before the output is
        // created. The 1 replaces a value already present in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        RegisterAllTypes();
        // The process id keeps test processes that run side by side out of each other's folder.
        root = fs::temp_directory_path() / ("ih_audio_" + std::to_string(::getpid()));
        fs::create_directories(root / "audio");
        WriteWav(root / "audio/beep.wav", 1.0);
        // Begins like a WAV file but holds no sound, so it exists and opens as a file yet cannot
        // be decoded.
        std::ofstream(root / "audio/broken.wav") << "RIFF nonsense";
        std::vector<std::string> errors;
        // The three unusable clips are accepted here: a clip with no file, with a broken file or
        // with a path outside the root is still a valid asset and simply gives no sound later.
        ASSERT_TRUE(lib.AddAssets(json::parse(R"({"assets": [
            {"type": "AudioClip", "id": "beep", "length": 1, "file": "audio/beep.wav"},
            {"type": "AudioClip", "id": "quiet", "length": 1},
            {"type": "AudioClip", "id": "broken", "length": 1, "file": "audio/broken.wav"},
            {"type": "AudioClip", "id": "escape", "length": 1, "file": "../outside.wav"}]})"),
                                  "assets/audio.json", errors));
        audio = &InstallAudio(world);
        auto out = std::make_unique<DeviceAudioOutput>(root);
        // The plain pointer is taken before ownership moves to the audio system, because the tests
        // go on asking the device directly.
        device = out.get();
        audio->SetOutput(std::move(out));
        source = world.CreateEntity("speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override { fs::remove_all(root); }
    static void WriteWav(const fs::path& f, double seconds) {
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* s = sf_open(f.c_str(), SFM_WRITE, &info);
        ASSERT_NE(s, nullptr);
        std::vector<short> pcm(size_t(seconds * info.samplerate));
        // A sine at 0.125 radians a sample, which at 22050 samples a second is about 439 Hz, with
        // a peak of 8000 that fits well within 16 bits.
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = short(8000 * std::sin(double(i) * 0.125));
        sf_write_short(s, pcm.data(), sf_count_t(pcm.size()));
        // Closing completes the file, so it has to happen before the device reads it.
        sf_close(s);
    }
    // Advances game time by n sixtieths of a second without waiting, so hardly any real time
    // passes for the device while the frames run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(1.f / 60);
    }
    fs::path root;
    // Declared ahead of the world and so destroyed after it, which keeps the clips alive as long
    // as the sources that point to them.
    ContentLibrary lib;
    World world;
    AudioSystem* audio = nullptr;
    DeviceAudioOutput* device = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(DeviceAudio, PlaysPausesAndStopsWhatTheSourceSays) {
    ASSERT_TRUE(device->open());
    source->clip = lib.FindAsset<AudioClip>("beep");
    // Looping keeps the one-second clip from ending by itself, so a voice that disappears does so
    // because of the call under test.
    source->loop = true;
    source->Play();
    Frames(2);
    EXPECT_EQ(device->voicesPlaying(), 1);
    source->Pause();
    Frames(1);
    EXPECT_EQ(device->voicesPlaying(), 0);
    source->UnPause();
    // A one-shot gets a voice of its own beside the resumed clip, hence two. The Stop that follows
    // must end both.
    source->PlayOneShot(lib.FindAsset<AudioClip>("beep"));
    Frames(1);
    EXPECT_EQ(device->voicesPlaying(), 2);
    source->Stop();
    Frames(1);
    EXPECT_EQ(device->voicesPlaying(), 0);
    // Disabling the source silences it for the device too.
    source->Play();
    Frames(1);
    EXPECT_EQ(device->voicesPlaying(), 1);
    source->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(device->voicesPlaying(), 0);
}

TEST_F(DeviceAudio, ClipsWithoutAReadableFileAreSilent) {
    ASSERT_TRUE(device->open());
    // No file named, a file that cannot be decoded, and a path that leaves the content root.
    for (const char* id : {"quiet", "broken", "escape"}) {
        source->clip = lib.FindAsset<AudioClip>(id);
        source->Play();
        Frames(2);
        EXPECT_TRUE(source->isPlaying()) << id;  // the game's state goes on as headless
        EXPECT_EQ(device->voicesPlaying(), 0) << id;
        // Ends this clip so that the next one starts from a source that is not playing.
        source->Stop();
    }
}

// The game's own catalogue: every clip has a file the device decodes, as long as its length says.
// Its files are copied next to the test's, so the one device of the fixture plays them.
TEST_F(DeviceAudio, EveryClipOfTheGamePlaysForItsLength) {
    ASSERT_TRUE(device->open());
    const fs::path content = fs::path(IH_SOURCE_DIR) / "content";
    // With no options given, copy_file fails if the target exists, so the game's clips must not
    // share the names beep.wav and broken.wav with the files of the fixture.
    for (const auto& e : fs::directory_iterator(content / "audio"))
        fs::copy_file(e.path(), root / "audio" / e.path().filename());
    std::vector<std::string> errors;
    const json catalogue = json::parse(std::ifstream(content / "assets/clips.json"));
    ASSERT_TRUE(lib.AddAssets(catalogue, "assets/clips.json", errors))
        << errors.size() << " errors";
    int clips = 0;
    for (const json& a : catalogue["assets"]) {
        const std::string id = a["id"];
        AudioClip* clip = lib.FindAsset<AudioClip>(id);
        ASSERT_NE(clip, nullptr) << id;
        SF_INFO info{};
        SNDFILE* f = sf_open((root / clip->file).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << id << ": " << clip->file;
        sf_close(f);
        // The length is frames divided by sample rate, for example 22050 / 22050 = 1 s, and must
        // agree with the catalogue to a tenth of a millisecond.
        EXPECT_NEAR(double(info.frames) / info.samplerate, clip->length, 1e-4) << id;
        source->PlayOneShot(clip);
        Frames(1);
        EXPECT_EQ(device->voicesPlaying(), 1) << id;
        // Stopping and running a frame clears the voice, so the count for the next clip is 1 again
        // and not a running total.
        source->Stop();
        Frames(1);
        ++clips;
    }
    // With an empty catalogue the loop would check nothing and the test would pass, so at least
    // one clip is required.
    EXPECT_GT(clips, 0);
}

}  // namespace
#endif

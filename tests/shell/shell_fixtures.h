/*
 * Writes the scene and asset documents a test passes in to a fresh temporary folder, loads them as
 * content and builds a world of systems over them. A test makes a Game, calls Load with a scene
 * name, runs frames by count, real time or game time, then checks entities, stored values or the
 * trace. The trace ties the pieces together: systems write lines into it, Mark gives a position in
 * it, and the readers filter from that position on. GameplayScene builds a full scene document for
 * the shell, and ActivePanels reads back which of its panels show.
 */
#pragma once
// A small game run for the shell's tests: a world with the trace, the store (a real SQLite file
// in a temporary folder), the device and its settings, audio and the scene manager over scene
// files written by the test. Frames advance 1/60 s of real time each.
#include "app/all_types.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/global_strings.h"
#include "engine/audio/audio_system.h"
#include "engine/core/content.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"
#include "engine/runtime/trace.h"
#include "shell/ui_manager.h"

namespace shelltest {

namespace fs = std::filesystem;
using ih::ojson;

inline void RegisterTypes() { ironhawk::RegisterAllTypes(); }

// Clips every test scene may use.
inline const char* kClips = R"({"assets": [
    {"type": "AudioClip", "id": "citybg", "length": 30},
    {"type": "AudioClip", "id": "missionStart", "length": 1},
    {"type": "AudioClip", "id": "onComplete", "length": 2},
    {"type": "AudioClip", "id": "buttonSound", "length": 0.25},
    {"type": "AudioClip", "id": "death1", "length": 1},
    {"type": "AudioClip", "id": "death2", "length": 1},
    {"type": "AudioClip", "id": "death3", "length": 1}]})";

// Parsed anew on each call, so a test can edit its copy before passing it to Game. Tests ask the
// ad wrapper for units by the ids given here, such as "video".
inline ojson DefaultSettings() {
    return ojson::parse(R"({
        "storePage": "https://store.example.invalid/apps/details?id=test",
        "publisherPage": "https://store.example.invalid/apps/developer?id=Test",
        "ads": {"rewardedAdUnitId": "rewarded", "videoInterstial": "video", "smartBannerAdUnitId": "banner",
                "network": {"rewarded": {"fill": 1, "loadSeconds": 0.5, "showSeconds": 1},
                            "video": {"fill": 1, "loadSeconds": 0.5, "showSeconds": 1}}}})");
}

using Scenes = std::vector<std::pair<std::string, std::string>>;

// Keep one Game alive at a time: the current world and the log's trace are shared by the process,
// and the destructor detaches the log. Destroy the old game before building the next, or its end
// cuts the new one's log off. The raw system pointers belong to the world and die with it.
class Game {
public:
    // scenes: name -> document, in build order; assets: a further asset file's document.
    explicit Game(const Scenes& scenes, ojson settings = DefaultSettings(), const std::string& assets = "") {
        RegisterTypes();
        ih::EnsureLog();
        // Process id and counter together keep folders apart: in process 1234 the games use
        // ih_shell_1234_0, then ih_shell_1234_1, and tests running in parallel do not collide.
        static int n = 0;
        root = fs::temp_directory_path() /
               ("ih_shell_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(root);
        fs::create_directories(root / "content/scenes");
        fs::create_directories(root / "content/assets");
        fs::create_directories(root / "data");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the library reads it.
        std::ofstream(root / "content/assets/clips.json") << kClips;
        if (!assets.empty()) std::ofstream(root / "content/assets/more.json") << assets;
        ih::BuildList build;
        for (auto& [name, doc] : scenes) {
            std::ofstream(root / "content/scenes" / (name + ".json")) << doc;
            build.scenes.push_back(name);
        }
        std::vector<std::string> errors;
        lib = std::make_unique<ih::ContentLibrary>();
        lib->Load(root / "content", errors);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list. ASSERT cannot be used in a constructor, so building goes on after a failure here.
        EXPECT_TRUE(errors.empty()) << errors.front();

        ih::RunStatics::ResetAll();
        ih::Settings s;
        s.Set(nlohmann::json::parse(settings.dump()));
        ironhawk::GlobalStringsContainer::LoadSettings(s);
        world = std::make_unique<ih::World>(7);
        world->MakeCurrent();
        trace = world->AddSystem<ih::Trace>(nullptr, true);
        ih::SetLogTrace(trace);
        // The callback keeps `this`, one reason why a Game must not be copied.
        world->onTimeScale = [this](float v) { trace->Write("timescale", {{"value", v}}); };
        device = world->AddSystem<ih::Device>(root / "data", s);
        std::string err;
        auto store = ih::Store::Open(root / "data/prefs.sqlite", &err);
        EXPECT_TRUE(store) << err;
        prefs = world->AddSystem<ih::Prefs>(std::move(store));
        ih::InstallAudio(*world);
        scenes_ = world->AddSystem<ih::SceneManager>(*lib, std::move(build));
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() {
        // The order matters: the log lets go of the trace before the world that owns it is
        // destroyed, the world goes before the library its scene manager was built on, and the
        // folder goes last because the world's store has its database file there.
        ih::SetLogTrace(nullptr);
        world.reset();
        lib.reset();
        fs::remove_all(root);
    }

    ih::World& w() { return *world; }
    ih::SceneManager& scenes() { return *scenes_; }

    // A failed load ends only this helper, not the calling test, which runs on with the failure
    // recorded.
    void Load(const std::string& name) {
        std::vector<std::string> errors;
        ASSERT_TRUE(scenes_->LoadNow(name, errors)) << (errors.empty() ? "" : errors.front());
    }
    void Frame() { world->RunFrame(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the real clock has advanced by `seconds`.
    void RunFor(double seconds) {
        // The 1e-9 keeps a sum that lands a rounding error short of the target from costing one
        // more frame. RunFor(0.5) runs 30 frames, RunFor(0) none.
        const double until = world->time().realtime + seconds - 1e-9;
        while (world->time().realtime < until) Frame();
    }
    // Runs frames until the game clock reaches `t` (or a real-time bound passes).
    void RunUntilGameTime(double t, double maxReal = 120) {
        // The game clock hardly moves while the time scale is near zero, so the real-time bound
        // (120 s, about 7200 frames) is what ends the loop then. Hitting it is not reported; the
        // caller's own checks have to notice.
        const double stop = world->time().realtime + maxReal;
        while (world->time().time < t - 1e-9 && world->time().realtime < stop) Frame();
    }

    // Inactive entities are not found, so a null also tells a test that an object is hidden. To
    // look at an entity after it is switched off, keep the pointer from before.
    ih::Entity* Find(const std::string& path) const { return world->Find(path); }
    template <class T>
    T* Get(const std::string& path) const {
        ih::Entity* e = world->Find(path);
        return e ? e->GetComponent<T>() : nullptr;
    }

    // Trace lines of one kind, from `from` on.
    std::vector<ojson> Lines(const std::string& ev, size_t from = 0) const {
        // Holds copies in trace order, which stay valid while the trace grows; a `from` at or past
        // the end gives an empty result.
        std::vector<ojson> out;
        const auto& all = trace->lines();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i]["ev"] == ev) out.push_back(all[i]);
        return out;
    }
    // With 40 lines written this returns 40, and a reader given 40 as `from` starts at the next
    // line to be written.
    size_t Mark() const { return trace->lines().size(); }
    // Compares the whole message: "Completed" does not match a line saying
    // "CurrentTutorialCompleted".
    bool Logged(const std::string& msg, size_t from = 0) const {
        for (auto& l : Lines("log", from))
            if (l["msg"] == msg) return true;
        return false;
    }
    int CountLogged(const std::string& msg, size_t from = 0) const {
        int n = 0;
        for (auto& l : Lines("log", from)) n += l["msg"] == msg;
        return n;
    }
    // Sound operations on a source path ("SoundManager/Effects"), as "op:clip".
    std::vector<std::string> Sounds(const std::string& source, size_t from = 0) const {
        std::vector<std::string> out;
        for (auto& l : Lines("sound", from))
            if (l["source"] == source)
                out.push_back(
                    l["op"].get<std::string>() + ":" +
                    (l["clip"].is_null() ? std::string("-") : l["clip"].get<std::string>()));
        return out;
    }
    float timeScale() const { return world->time().timeScale; }

    fs::path root;
    std::unique_ptr<ih::ContentLibrary> lib;
    std::unique_ptr<ih::World> world;
    ih::Trace* trace = nullptr;
    ih::Device* device = nullptr;
    ih::Prefs* prefs = nullptr;

private:
    ih::SceneManager* scenes_ = nullptr;
};

// The persistent sound player with its three sources and a few clips.
inline const char* kSoundManager = R"(
    {"id": "sound", "name": "SoundManager", "components": [
        {"type": "SoundManager", "bgAmbientCity": "src.city", "bgMission": "src.mission", "effects": "src.fx",
         "citybg": "citybg", "missionStart": "missionStart", "onComplete": "onComplete",
         "buttonSound": "buttonSound", "maleDeathSounds": ["death1", "death2", "death3"]}],
     "children": [
        {"name": "CityAmbience", "components": [{"type": "AudioSource", "id": "src.city"}]},
        {"name": "MissionMusic", "components": [{"type": "AudioSource", "id": "src.mission"}]},
        {"name": "Effects", "components": [{"type": "AudioSource", "id": "src.fx"}]}]})";

// A gameplay scene: analytics, sound, the session manager with `scenarios` switched-off
// scenario objects, the player (the eagle is the car form), a camera with a listener, the
// objective panel, the arrows and the seven panels (gameplay shown); `extra` entities go
// after the sound player.
inline std::string GameplayScene(int scenarios, bool withAnalytics = true,
                                 const std::string& extra = "") {
    // For two scenarios `list` becomes "scenario0", "scenario1" with the quotes, and `objects`
    // holds two inactive entities with those ids. For zero both stay empty and the arrays around
    // them are still valid JSON.
    std::string list, objects;
    for (int i = 0; i < scenarios; ++i) {
        list += std::string(i ? ", " : "") + "\"scenario" + std::to_string(i) + "\"";
        objects += std::string(i ? ", " : "") + "{\"id\": \"scenario" + std::to_string(i) +
                   "\", \"name\": \"Scenario" + std::to_string(i) + "\", \"active\": false}";
    }
    std::string doc = "{\"entities\": [";
    // This piece brings its own trailing comma, so leaving it out still gives a valid document.
    if (withAnalytics)
        doc += R"({"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]},)";
    doc += kSoundManager;
    // `extra` must have no comma at either end: one is added in front here, and the next piece
    // opens with one. Several entities need commas between them.
    if (!extra.empty()) doc += "," + extra;
    // References go by id and may point ahead, as "arrows" and "transform" do here. Of the seven
    // panels only the HUD starts active. Tests look entities up by these names and paths, and one
    // replaces the PausePanel text literally, so a change of wording or spacing here can break
    // them.
    doc += R"(,
    {"name": "GameManager", "components": [{"type": "LocalGameManager", "id": "game", "customScenes": [)" +
           list +
           R"(], "arrows": "arrows", "cam": "camera", "transformButton": "transform"}]},
    {"name": "PlayerManager", "components": [{"type": "PlayerManager", "car": "eagle", "robot": "robot"}]},
    {"id": "eagle", "name": "Eagle", "tag": "Player", "active": false, "position": [0, 40, 0],
     "components": [{"type": "JetController", "sld": "throttle", "maxHealth": 100}]},
    {"id": "robot", "name": "Robot", "tag": "Player", "active": false},
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
    {"name": "ObjectiveManager", "components": [{"type": "ObjectiveManager", "panel": "objective"}]},
    {"id": "arrows", "name": "Arrows", "active": false},
    {"name": "Scenarios", "children": [)" +
           objects + R"(]},
    {"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "UIManager", "id": "ui", "pause": "p.pause", "gamePlay": "p.gamePlay", "levelComplete": "p.complete",
         "levelFail": "p.fail", "rewardedVideo": "p.revive", "levelCompleteVideoPane": "p.completeVideo",
         "rateUsPanel": "p.rate"}],
     "children": [
        {"id": "p.gamePlay", "name": "HUD", "components": [{"type": "UIPanel"}], "children": [
            {"name": "Pause", "components": [{"type": "Button", "onClick": [{"target": "game", "op": "OnPause"},
                                                                           {"target": "ui", "op": "ReportEvent", "arg": "HUD Pause"}]}]},
            {"id": "transform", "name": "Transform", "components": [{"type": "Button"}]},
            {"name": "Throttle", "components": [{"type": "Slider", "id": "throttle", "value": 0.7}]}]},
        {"id": "p.pause", "name": "PausePanel", "active": false, "components": [{"type": "UIPanel"}], "children": [
            {"name": "Resume", "components": [{"type": "Button", "onClick": [{"target": "game", "op": "OnResume"}]}]}]},
        {"id": "p.complete", "name": "LevelComplete", "active": false, "components": [{"type": "UIPanel"}]},
        {"id": "p.fail", "name": "LevelFail", "active": false, "components": [{"type": "UIPanel"}]},
        {"id": "p.revive", "name": "RewardedVideo", "active": false, "components": [{"type": "UIPanel"}]},
        {"id": "p.completeVideo", "name": "LevelCompleteVideo", "active": false, "components": [{"type": "UIPanel"}]},
        {"id": "p.rate", "name": "RateUs", "active": false, "components": [{"type": "UIPanel"}]},
        {"id": "objective", "name": "ObjectivePanel", "active": false}]}]})";
    return doc;
}

// Names of the switcher's panels that are active, in field order.
inline std::vector<std::string> ActivePanels() {
    // Stays empty when no switcher exists, so an empty result alone does not prove that a scene's
    // panels are hidden.
    std::vector<std::string> out;
    ironhawk::UIManager* ui = ironhawk::UIManager::instance.get();
    if (!ui) return out;
    // The order of this list is the order of the result; a panel field left unset is skipped.
    for (auto* p : {&ui->pause, &ui->gamePlay, &ui->levelComplete, &ui->levelFail,
                    &ui->rewardedVideo, &ui->levelCompleteVideoPane, &ui->rateUsPanel})
        if (*p && (*p)->activeSelf()) out.push_back((*p)->name());
    return out;
}

}  // namespace shelltest

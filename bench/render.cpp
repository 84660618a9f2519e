// bench-deps: ih_play
// Drawing a frame of the gameplay scene with a seeded city of 1,000 shapes (boxes, spheres,
// capsules on 200 m x 200 m, a ground box), 600 glTF models of six kinds (people, cars,
// trucks; walking, so posed every frame) and its panels (the pause panel over the HUD):
// shapes collected, instanced draws, the interface through Dear ImGui, glFinish, at 1280x720
// offscreen. Needs a display (Xvfb with Mesa's software renderer in CI); without one it is
// skipped. Counters: the median frame time and the draw calls of a frame. Mesa's rasteriser
// uses a thread per core (LP_NUM_THREADS sets how many).
// BM_DrawLevel draws a level of the gameplay scene as shipped, 8 s into the session (the level's
// enemies out, its models posed, its effects playing): the busiest, the battleship level (the
// most objects and kinds of model: the ships, their turrets and the harbour), and the first one
// for comparison. Its counters add the scene's own draw calls (shapes and
// models, not the interface) and the kinds of model drawn: one draw per model kind and shape
// kind, however many objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "app/window/view.h"
#include "app/window/window.h"
#include "engine/core/world.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_textures.h"
#include "engine/render/model_library.h"
#include "engine/render/model_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#ifdef IH_HAVE_PLAY
namespace {

namespace fs = std::filesystem;
using namespace ih;

// A run on the shipped content with a data folder of its own, for a benchmark that draws: null
// with the reason in `error` where there is no display or the run does not start.
std::unique_ptr<Host> DrawingHost(const fs::path& data, HostOptions& o, std::string& error) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display (run under xvfb-run)";
        return nullptr;
    }
    fs::create_directories(data);
    std::vector<std::string> errors;
    o.content = fs::path(IH_SOURCE_DIR) / "content";
    o.data = data;
    std::unique_ptr<Host> host = Host::Create(o, errors);
    if (!host) error = errors.empty() ? "no host" : errors[0];
    return host;
}

struct City {
    fs::path data;
    std::unique_ptr<Host> host;
    std::unique_ptr<PlayWindow> window;
    std::unique_ptr<PlayView> view;
    std::unique_ptr<GlFramebuffer> target;
    std::string error;

    City() {
        data = fs::temp_directory_path() / ("ih_bench_render_" + std::to_string(::getpid()));
        std::vector<std::string> errors;
        HostOptions o;
        host = DrawingHost(data, o, error);
        if (!host) return;
        LoadTextures(host->content());
        const auto& scenes = host->scenes().build().scenes;
        const std::string scene =
            std::find(scenes.begin(), scenes.end(), "GamePlayWithBike") != scenes.end() ? "GamePlayWithBike" : scenes[0];
        if (!host->scenes().LoadNow(scene, errors)) {
            error = errors.empty() ? "scene did not load" : errors[0];
            return;
        }
        WindowOptions wo;
        wo.hidden = true;
        window = PlayWindow::Open(wo, &error);
        if (!window) return;
        view = std::make_unique<PlayView>(*window, o.content);
        target = std::make_unique<GlFramebuffer>();
        if (!view->Init(&error) || !target->Create(wo.width, wo.height, &error)) {
            window.reset();
            return;
        }
        World& w = host->world();
        host->input().SetScreenSize({float(wo.width), float(wo.height)});
        w.RunFrame(1.f / 60);
        std::mt19937 rng(104);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        Entity* ground = w.CreateEntity("Ground");
        ground->SetPosition({0, -0.5f, 0});
        auto* g = ground->AddComponent<Renderer>();
        g->size = {220, 1, 220};
        g->SetColor({0.35f, 0.4f, 0.33f, 1});
        for (int i = 0; i < 1000; ++i) {
            Entity* e = w.CreateEntity("Shape");
            auto* r = e->AddComponent<Renderer>();
            const int kind = i % 10;  // mostly buildings, some cars and people
            if (kind < 7) {
                const float h = uni(5, 40);
                r->shape = RenderShape::Box;
                r->size = {uni(4, 12), h, uni(4, 12)};
                e->SetPosition({uni(-100, 100), h / 2, uni(-100, 100)});
            } else if (kind < 9) {
                r->shape = RenderShape::Capsule;
                r->size = {0.6f, 1.8f, 0.6f};
                e->SetPosition({uni(-100, 100), 0.9f, uni(-100, 100)});
            } else {
                r->shape = RenderShape::Sphere;
                r->size = Vec3(uni(1, 3));
                e->SetPosition({uni(-100, 100), 1.5f, uni(-100, 100)});
            }
            r->SetColor({uni(0.3f, 0.9f), uni(0.3f, 0.9f), uni(0.3f, 0.9f), 1});
        }
        const char* kinds[6] = {"guard", "soldier", "civilian", "robot", "car", "truck"};
        for (int i = 0; i < 600; ++i) {
            Entity* e = w.CreateEntity("Model");
            auto* m = e->AddComponent<ModelRenderer>();
            m->model = std::string("models/") + kinds[i % 6] + ".glb";
            m->state = "Walk";
            e->SetPosition({uni(-100, 100), i % 6 == 5 ? 1.3f : 0.f, uni(-100, 100)});
            e->SetRotation(EulerToQuat({0, uni(0, 360), 0}));
        }
        if (Entity* p = w.Find("Canvas")) {
            if (Entity* pause = p->Find("PausePanel")) pause->SetActive(true);
        }
    }
    ~City() {
        view.reset();
        target.reset();
        window.reset();
        host.reset();
        std::error_code ec;
        if (!data.empty()) fs::remove_all(data, ec);
    }
};

struct Level;
// One window at a time (the window owns the interface's context): the city or one level.
std::unique_ptr<City> theCity;
std::unique_ptr<Level> theLevel;
std::string theLevelId;

City& TheCity();

// Where a level stands in the session manager's list (the index "CurrentScene" stores).
int LevelIndex(const std::string& id) {
    std::ifstream in(fs::path(IH_SOURCE_DIR) / "content" / "scenes" / "GamePlayWithBike.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded()) return -1;
    for (const nlohmann::json& e : scene.value("entities", nlohmann::json::array()))
        for (const nlohmann::json& c : e.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "LocalGameManager") {
                const nlohmann::json list = c.value("customScenes", nlohmann::json::array());
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i] == id) return int(i);
            }
    return -1;
}

// A level as shipped: "CurrentScene" stored, the gameplay scene loaded and played for 8 s.
struct Level {
    fs::path data;
    std::unique_ptr<Host> host;
    std::unique_ptr<PlayWindow> window;
    std::unique_ptr<PlayView> view;
    std::unique_ptr<GlFramebuffer> target;
    std::string error;

    explicit Level(const std::string& id) {
        data = fs::temp_directory_path() / ("ih_bench_level_" + id + "_" + std::to_string(::getpid()));
        std::vector<std::string> errors;
        HostOptions o;
        host = DrawingHost(data, o, error);
        if (!host) return;
        const int index = LevelIndex(id);
        if (index < 0) {
            error = "no level " + id;
            return;
        }
        host->prefs().SetInt("CurrentScene", index);
        LoadTextures(host->content());
        WindowOptions wo;
        wo.hidden = true;
        window = PlayWindow::Open(wo, &error);
        if (!window) return;
        view = std::make_unique<PlayView>(*window, o.content);
        target = std::make_unique<GlFramebuffer>();
        if (!view->Init(&error) || !target->Create(wo.width, wo.height, &error)) {
            window.reset();
            return;
        }
        host->input().SetScreenSize({float(wo.width), float(wo.height)});
        if (!host->scenes().LoadNow("GamePlayWithBike", errors)) {
            error = errors.empty() ? "scene did not load" : errors[0];
            window.reset();
            return;
        }
        // Drawn every frame as the window does: trails and streaks have their paths.
        for (int i = 0; i < 8 * 60; ++i) {
            host->world().RunFrame(1.f / 60);
            target->Bind();
            view->Draw(host->world(), nullptr, 0);
        }
    }
    ~Level() {
        view.reset();
        target.reset();
        window.reset();
        host.reset();
        std::error_code ec;
        if (!data.empty()) fs::remove_all(data, ec);
    }
};

City& TheCity() {
    theLevel.reset();
    if (!theCity) theCity = std::make_unique<City>();
    return *theCity;
}

Level& TheLevel(const std::string& id) {
    theCity.reset();
    if (!theLevel || theLevelId != id) {
        theLevel.reset();
        theLevel = std::make_unique<Level>(id);
        theLevelId = id;
    }
    return *theLevel;
}

// One whole frame drawn per iteration (to its end: glFinish); the median frame and what the
// last one drew go to the counters.
template <class Scene>
FrameStats TimedDraws(benchmark::State& state, Scene& scene) {
    std::vector<double> ms;
    FrameStats st;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.target->Bind();
        st = scene.view->Draw(scene.host->world(), nullptr, 0);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["models"] = st.models;
    state.counters["models_in_view"] = st.drawnModels;
    state.counters["shapes"] = st.shapes;
    state.counters["shapes_in_view"] = st.drawnShapes;
    state.counters["ui_elements"] = st.uiElements;
    return st;
}

void BM_DrawLevel(benchmark::State& state, const char* id) {
    Level* l = &TheLevel(id);
    if (!l->window) {
        state.SkipWithError(("no window: " + l->error).c_str());
        return;
    }
    const FrameStats st = TimedDraws(state, *l);
    state.counters["scene_draw_calls"] = st.sceneDrawCalls;
    state.counters["model_kinds"] = st.modelKinds;
}
BENCHMARK_CAPTURE(BM_DrawLevel, battleships, "scenario1")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DrawLevel, harbour, "scenario0")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DrawCity(benchmark::State& state) {
    City& c = TheCity();
    if (!c.window) {
        state.SkipWithError(("no window: " + c.error).c_str());
        return;
    }
    TimedDraws(state, c);
}
BENCHMARK(BM_DrawCity)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The CPU half of a frame: walking the world for its renderers and colliders.
void BM_CollectCityShapes(benchmark::State& state) {
    City& c = TheCity();
    if (!c.window) {
        state.SkipWithError(("no window: " + c.error).c_str());
        return;
    }
    ShapeList list;
    for (auto _ : state) {
        CollectShapes(c.host->world(), list);
        benchmark::DoNotOptimize(list.byKind[0].data());
    }
    state.counters["shapes"] = double(list.size());
}
BENCHMARK(BM_CollectCityShapes)->Unit(benchmark::kMicrosecond);

// The CPU half for models: each one posed node by node, then its shapes hidden.
void BM_CollectCityModels(benchmark::State& state) {
    City& c = TheCity();
    if (!c.window) {
        state.SkipWithError(("no window: " + c.error).c_str());
        return;
    }
    ModelLibrary lib(fs::path(IH_SOURCE_DIR) / "content");
    ModelList list;
    for (auto _ : state) {
        CollectModels(c.host->world(), lib, list);
        benchmark::DoNotOptimize(list.byModel.data());
    }
    state.counters["models"] = double(list.size());
}
BENCHMARK(BM_CollectCityModels)->Unit(benchmark::kMicrosecond);

}  // namespace
#else
static void BM_DrawCity(benchmark::State& state) { state.SkipWithError("built without the window libraries"); }
BENCHMARK(BM_DrawCity);
#endif

BENCHMARK_MAIN();

#include "app/host.h"

#include <charconv>
#include <cstdlib>

#include "app/all_types.h"
#include "app/demo_beacon.h"
#include "app/state_probes.h"
#include "base/global_strings.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video.h"

namespace ih {

void RegisterAllTypes() {
    ironhawk::RegisterAllTypes();
    Types().Add<DemoBeacon>();
    RegisterStateProbes();
}

std::unique_ptr<Host> Host::Create(const HostOptions& o, std::vector<std::string>& errors) {
    RegisterAllTypes();
    EnsureLog();
    auto h = std::unique_ptr<Host>(new Host());
    const size_t before = errors.size();

    Settings settings;
    settings.Load(o.content / "settings.json", errors);
    BuildList build;
    build.Load(o.content / "build.json", errors);
    h->lib_ = std::make_unique<ContentLibrary>();
    h->lib_->Load(o.content, errors);
    if (errors.size() != before) return nullptr;

    const auto data = o.data.empty() ? DefaultDataFolder() : o.data;
    std::string storeError;
    auto store = Store::Open(data / "prefs.sqlite", &storeError);
    if (!store) {
        errors.push_back(storeError);
        return nullptr;
    }

    // A new run: the game's per-run statics start afresh, its accessors use this world.
    RunStatics::ResetAll();
    ironhawk::GlobalStringsContainer::LoadSettings(settings);
    h->world_ = std::make_unique<World>(o.seed);
    World& w = *h->world_;
    w.MakeCurrent();
    // Trace first: every later system may write to it.
    h->trace_ = w.AddSystem<Trace>(o.traceOut, o.keepTrace);
    SetLogTrace(h->trace_);
    // The float's shortest decimal form: 1e-05, not 9.999999747378752e-06.
    w.onTimeScale = [t = h->trace_](float v) {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        t->Write("timescale", {{"value", std::strtod(std::string(buf, end).c_str(), nullptr)}});
    };
    h->input_ = w.AddSystem<Input>();
    w.AddSystem<UiSystem>();  // after Input: it reads the pointer that Input sampled
    h->device_ = w.AddSystem<Device>(data, std::move(settings));
    h->prefs_ = w.AddSystem<Prefs>(std::move(store));
    InstallPhysics(w);
    InstallNav(w, o.content);
    InstallAnimation(w);
    InstallAudio(w);
    InstallVideo(w, h->lib_.get());
    // Last: its frame-end work (a pending scene load) follows everyone else's.
    h->scenes_ = w.AddSystem<SceneManager>(*h->lib_, std::move(build));
    return h;
}

Host::~Host() {
    SetLogTrace(nullptr);
    world_.reset();  // entities first, while content and systems still exist
    lib_.reset();
}

}  // namespace ih

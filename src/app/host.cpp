#include "app/host.h"

#include "app/demo_beacon.h"
#include "engine/core/core_types.h"
#include "engine/core/log.h"
#include "shell/global_strings.h"

namespace ih {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCoreTypes();
    Types().Add<DemoBeacon>();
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
    h->trace_ = w.AddSystem<Trace>(o.traceOut, true);
    SetLogTrace(h->trace_);
    w.onTimeScale = [t = h->trace_](float v) { t->Write("timescale", {{"value", v}}); };
    h->input_ = w.AddSystem<Input>();
    h->device_ = w.AddSystem<Device>(data, std::move(settings));
    h->prefs_ = w.AddSystem<Prefs>(std::move(store));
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

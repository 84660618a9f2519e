#pragma once
// One run of the game: the world with every system, the content, the settings and the store.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"
#include "engine/runtime/trace.h"

namespace ih {

struct HostOptions {
    std::filesystem::path content = "content";
    std::filesystem::path data;  // empty: the default data folder
    uint64_t seed = 1;
    FILE* traceOut = nullptr;    // where trace lines go (null: kept in memory only)
    // Whether the trace also keeps every line for readers in the process (tests do). The
    // commands don't: a session of hours would hold all its lines.
    bool keepTrace = true;
};

// Registers every type of the engine and the game with the type registry (idempotent).
void RegisterAllTypes();

class Host {
public:
    static std::unique_ptr<Host> Create(const HostOptions& o, std::vector<std::string>& errors);
    ~Host();

    World& world() { return *world_; }
    ContentLibrary& content() { return *lib_; }
    Trace& trace() { return *trace_; }
    Input& input() { return *input_; }
    Device& device() { return *device_; }
    Prefs& prefs() { return *prefs_; }
    SceneManager& scenes() { return *scenes_; }

private:
    Host() = default;
    std::unique_ptr<ContentLibrary> lib_;
    std::unique_ptr<World> world_;
    Trace* trace_ = nullptr;
    Input* input_ = nullptr;
    Device* device_ = nullptr;
    Prefs* prefs_ = nullptr;
    SceneManager* scenes_ = nullptr;
};

}  // namespace ih

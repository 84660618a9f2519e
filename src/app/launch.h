#pragma once
// What `run` and `play` share before their first frame: the trace's destination, the host,
// the input script and the name of the first scene.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content_folder.h"
#include "app/host.h"
#include "app/script.h"

namespace ih {

struct LaunchArgs {
    std::string content = DefaultContentFolder();
    std::string scene;  // name or build index; empty: index 0
    std::string data;
    std::string script;
    uint64_t seed = 1;
    std::string trace;  // file, "-" for stdout, empty for none
    std::string logLevel = "warning";
    long stateHash = 0;  // a "state.hash" trace line every this many frames; 0: none
    long stats = 0;      // a "stats" trace line every this many frames; 0: none
    std::string waypoints;  // the designer's waypoint file; empty: no designer mode
};

class Launch {
public:
    // Null, with every problem in `errors`, when the trace cannot be written, the content or
    // store does not load, the script is bad or the scene is not in the build list.
    static std::unique_ptr<Launch> Prepare(const LaunchArgs& a, std::vector<std::string>& errors);
    ~Launch();  // the host (which flushes the trace) before the trace's file

    Host& host() { return *host_; }
    Script* script() { return script_ ? &*script_ : nullptr; }
    const std::string& scene() const { return scene_; }

private:
    Launch() = default;
    FILE* out_ = nullptr;
    bool ownsOut_ = false;
    std::unique_ptr<Host> host_;
    std::optional<Script> script_;
    std::string scene_;
};

// Prints each error on stderr; the exit code 1.
int FailWith(const std::vector<std::string>& errors);

}  // namespace ih

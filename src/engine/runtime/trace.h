#pragma once
// The trace: JSON Lines, one event a line, recording what a player or a server could observe.
// Every line starts with "f" (frame), "t" (game time), "rt" (real time since start) and "ev"
// (the kind); the kinds are listed in docs/trace.md. Same content, seed and script give the
// same bytes.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"

namespace ih {

using ojson = nlohmann::ordered_json;

class World;

class Trace : public System {
public:
    // Writes to `out` (not owned; null writes nowhere). Lines are also kept for readers
    // (tests, script steps that wait for an event) when keep is set.
    explicit Trace(FILE* out = nullptr, bool keep = true);
    ~Trace() override;

    void Write(std::string_view ev, ojson fields = ojson::object());
    const std::vector<ojson>& lines() const { return lines_; }
    // Called for every line written, after it is written.
    std::function<void(const ojson&)> onLine;
    void Flush();

    // The trace of a world, or null.
    static Trace* Of(World& w);

private:
    FILE* out_;
    bool keep_;
    std::vector<ojson> lines_;
};

// Writes an event when the world has a trace; nothing otherwise.
void TraceEvent(World& w, std::string_view ev, ojson fields = ojson::object());

// Routes the debug log (spdlog) to stderr at a level and, while a trace is set, into it as
// "log" events. One process-wide log; the trace is the current run's.
void InstallLog(const std::string& level);
// Installs the log at level info unless it is installed already.
void EnsureLog();
void SetLogTrace(Trace* t);

}  // namespace ih

#pragma once
// The headless main loop: fixed real frame length, simulated real clock, deterministic.
#include <optional>

namespace ih {

class Host;
class Script;

struct RunLimits {
    double dt = 1.0 / 60.0;          // real seconds per frame
    std::optional<double> seconds;   // stop when the real clock reaches this
    std::optional<long> frames;      // stop after this many frames
};

enum class RunEnd { Limit, ScriptEnded, Quit, Failed };

// Runs frames until a limit, the script's end, the game's quit, or a failed scene load.
RunEnd RunHeadless(Host& host, Script* script, const RunLimits& limits);

}  // namespace ih

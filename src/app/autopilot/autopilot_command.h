#pragma once
// `ironhawk autopilot`: the game played from build index 0 by the autopilot, as a player
// would, through N levels; a progress line per level on stderr, a summary table at the end,
// optionally a JSON report. Exit status 0 only when every level was completed.
#include <string>

#include "app/launch.h"

namespace ih {

struct AutopilotArgs : LaunchArgs {
    int levels = 10;
    std::string report;     // FILE.json; empty: none
    double budget = 900;    // game seconds a level may take before it is given up
    double stuckAfter = 120;  // real seconds on one unchanging screen outside play: the run stops
    AutopilotArgs() { logLevel = "off"; }
};

int AutopilotCommand(const AutopilotArgs& a);

}  // namespace ih

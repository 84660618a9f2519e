#pragma once
// The ironhawk command's sub-commands; each returns the process exit code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/launch.h"

namespace ih {

struct RunArgs : LaunchArgs {
    double dt = 1.0 / 60.0;
    std::optional<double> seconds;
    std::optional<long> frames;
    bool openUrls = false;
};

int RunCommand(const RunArgs& a);
int ValidateCommand(const std::string& content);
int PrefsCommand(const std::string& data, const std::vector<std::string>& words);
int AnalyticsCommand(const std::string& data, const std::string& verb);

}  // namespace ih

#pragma once
// The ironhawk command's sub-commands; each returns the process exit code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ih {

struct RunArgs {
    std::string content = "content";
    std::string scene;  // name or build index; empty: index 0
    std::string data;
    std::string script;
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string trace;  // file, "-" for stdout, empty for none
    std::string logLevel = "warning";
    bool openUrls = false;
};

int RunCommand(const RunArgs& a);
int ValidateCommand(const std::string& content);
int PrefsCommand(const std::string& data, const std::vector<std::string>& words);
int AnalyticsCommand(const std::string& data, const std::string& verb);

}  // namespace ih

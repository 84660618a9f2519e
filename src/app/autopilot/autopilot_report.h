#pragma once
// What the autopilot tells about its run: a line per level as it ends, a table at the end and
// the same as JSON. The shots, hits and deaths of a level are counted from its trace lines.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ih {

struct LevelResult {
    int played = 0;         // 1 for the first level of the run
    int level = 0;          // the level selection's number ("Level 3" → 3)
    int scenarioIndex = -1;
    std::string scenario;   // the scenario the session started, empty when none was seen
    std::string result;     // "completed", "gave up", "stopped"
    double gameSeconds = 0, wallSeconds = 0;
    long shots = 0, hits = 0, deaths = 0, restarts = 0;
    bool completed() const { return result == "completed"; }
};

struct RunReport {
    uint64_t seed = 1;
    int levelsAsked = 0;
    std::vector<LevelResult> levels;
    std::string stopped;  // why the run ended early, empty when it played every level
    double wallSeconds = 0;
    // Every level asked for was played and completed.
    bool ok() const;
};

// "level 2/10: Level 2, scenario 1 'Scenario1 Battleships': completed in 81.4 s of game time
// (3.2 s wall), 140 shots, 52 hits, 1 death, 0 restarts"
std::string ProgressLine(const LevelResult& r, int levelsAsked);
std::string SummaryTable(const RunReport& r);
nlohmann::ordered_json ReportJson(const RunReport& r);

// Counts one level's shots, hits and deaths and notes its scenario from the trace's lines.
// A shot is a player form's gun firing (`shot` from under a form), its launcher firing
// (`launch`) or a bomb let go (`bomb`); a hit is such a shot or projectile reaching something;
// a death is a form's health reaching 0 in a `health` line.
class LevelTally {
public:
    // The paths of the player's forms ("Robot", "Bikes/Bike0"): what is under them is theirs.
    void Begin(std::vector<std::string> formPaths);
    void Line(const nlohmann::ordered_json& line);
    void Into(LevelResult& r) const;

private:
    bool Players(const nlohmann::ordered_json& path) const;
    std::vector<std::string> forms_;
    std::vector<std::pair<std::string, double>> health_;
    long shots_ = 0, hits_ = 0, deaths_ = 0;
    int scenarioIndex_ = -1;
    std::string scenario_;
};

}  // namespace ih

/*
 * Counts one level's shots, hits and deaths from trace lines, and turns finished levels into a
 * progress line, a text table and JSON. A tally is reset by Begin, fed trace lines one at a time
 * through Line, and copied out by Into. The filled LevelResult then goes to ProgressLine, or into
 * a RunReport, which SummaryTable and ReportJson read without changing it. Begin has to come
 * before each level's lines, since the counts, the health last seen and the scenario carry over
 * from line to line.
 */
#include "app/autopilot/autopilot_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ih {

using ojson = nlohmann::ordered_json;

// The size test is needed because all_of is true for an empty list: without it, a run with no
// levels played would pass.
bool RunReport::ok() const {
    if (!stopped.empty() || int(levels.size()) < levelsAsked) return false;
    return std::all_of(levels.begin(), levels.end(), [](const LevelResult& l) { return l.completed(); });
}

static std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ProgressLine(const LevelResult& r, int levelsAsked) {
    char head[64], times[128];
    std::snprintf(head, sizeof head, "level %d/%d: Level %d, ", r.played, levelsAsked, r.level);
    std::snprintf(times, sizeof times, " in %.1f s of game time (%.1f s wall), ", r.gameSeconds,
                  r.wallSeconds);
    const std::string scenario = r.scenario.empty()
                                     ? std::string("no scenario")
                                     : "scenario " + std::to_string(r.scenarioIndex) + " '" + r.scenario + "'";
    return std::string(head) + scenario + ": " + r.result + times + Plural(r.shots, "shot", "shots") +
           ", " + Plural(r.hits, "hit", "hits") + ", " + Plural(r.deaths, "death", "deaths") + ", " +
           Plural(r.restarts, "restart", "restarts");
}

std::string SummaryTable(const RunReport& r) {
    // 8 is the length of the heading "scenario"; a longer name widens the column for the header,
    // the rows and the totals alike.
    size_t width = 8;
    for (const LevelResult& l : r.levels) width = std::max(width, l.scenario.size());
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%3s %5s  %-*s  %-9s %8s %7s %6s %5s %6s %8s\n", "#", "level",
                  int(width), "scenario", "result", "game s", "wall s", "shots", "hits", "deaths",
                  "restarts");
    out += buf;
    double game = 0, wall = 0;
    long shots = 0, hits = 0, deaths = 0, restarts = 0;
    int completed = 0;
    for (const LevelResult& l : r.levels) {
        std::snprintf(buf, sizeof buf, "%3d %5d  %-*s  %-9s %8.1f %7.1f %6ld %5ld %6ld %8ld\n", l.played,
                      l.level, int(width), l.scenario.empty() ? "-" : l.scenario.c_str(), l.result.c_str(),
                      l.gameSeconds, l.wallSeconds, l.shots, l.hits, l.deaths, l.restarts);
        out += buf;
        game += l.gameSeconds;
        wall += l.wallSeconds;
        shots += l.shots;
        hits += l.hits;
        deaths += l.deaths;
        restarts += l.restarts;
        completed += l.completed();
    }
    // The totals row shares the rows' column widths, with completed/asked, such as 7/10, in the
    // result column.
    std::snprintf(buf, sizeof buf, "%3s %5s  %-*s  %-9s %8.1f %7.1f %6ld %5ld %6ld %8ld\n", "", "",
                  int(width), "all", (std::to_string(completed) + "/" + std::to_string(r.levelsAsked)).c_str(),
                  game, wall, shots, hits, deaths, restarts);
    out += buf;
    if (!r.stopped.empty()) out += "stopped: " + r.stopped + "\n";
    // This is the run's own wall time, not the sum of the levels' times shown in the totals row.
    std::snprintf(buf, sizeof buf, "%d of %d levels completed; %.1f s of wall time in all\n", completed,
                  r.levelsAsked, r.wallSeconds);
    out += buf;
    return out;
}

// Milliseconds are plenty; the float noise of a sum of frames is not worth printing.
static double Ms(double s) { return std::round(s * 1000) / 1000; }

ojson ReportJson(const RunReport& r) {
    ojson levels = ojson::array();
    for (const LevelResult& l : r.levels) {
        levels.push_back({{"played", l.played},
                          {"level", l.level},
                          {"scenarioIndex", l.scenarioIndex},
                          {"scenario", l.scenario},
                          {"result", l.result},
                          {"gameSeconds", Ms(l.gameSeconds)},
                          {"wallSeconds", Ms(l.wallSeconds)},
                          {"shots", l.shots},
                          {"hits", l.hits},
                          {"deaths", l.deaths},
                          {"restarts", l.restarts}});
    }
    int completed = 0;
    for (const LevelResult& l : r.levels) completed += l.completed();
    return {{"seed", r.seed},
            {"levelsAsked", r.levelsAsked},
            {"levelsCompleted", completed},
            {"ok", r.ok()},
            {"stopped", r.stopped.empty() ? ojson(nullptr) : ojson(r.stopped)},
            {"wallSeconds", Ms(r.wallSeconds)},
            {"levels", std::move(levels)}};
}

void LevelTally::Begin(std::vector<std::string> formPaths) {
    forms_ = std::move(formPaths);
    health_.clear();
    shots_ = hits_ = deaths_ = 0;
    scenarioIndex_ = -1;
    scenario_.clear();
}

// A path belongs to a form if it is the form itself or continues with a slash: "Bikes/Bike0/Gun"
// matches "Bikes/Bike0", but "Bikes/Bike01" does not.
bool LevelTally::Players(const ojson& path) const {
    if (!path.is_string()) return false;
    const std::string& p = path.get_ref<const std::string&>();
    for (const std::string& f : forms_)
        if (p.size() >= f.size() && p.compare(0, f.size(), f) == 0 && (p.size() == f.size() || p[f.size()] == '/'))
            return true;
    return false;
}

void LevelTally::Line(const ojson& l) {
    const auto ev = l.find("ev");
    if (ev == l.end() || !ev->is_string()) return;
    const std::string& kind = ev->get_ref<const std::string&>();
    if (kind == "shot") {
        // A missing gun becomes a null value, which Players turns down, so the line is not
        // counted.
        if (!Players(l.value("gun", ojson()))) return;
        ++shots_;
        // One line can count as both shot and hit; an absent or null "hit" is a miss.
        if (const auto h = l.find("hit"); h != l.end() && !h->is_null()) ++hits_;
    } else if (kind == "launch") {
        shots_ += Players(l.value("launcher", ojson()));
    } else if (kind == "bomb") {
        shots_ += Players(l.value("by", ojson()));
    } else if (kind == "projectile") {
        // Launches and bombs add only to the shots above; their hits come from these separate
        // lines.
        hits_ += Players(l.value("by", ojson()));
    } else if (kind == "health") {
        const auto forms = l.find("forms");
        if (forms == l.end() || !forms->is_object()) return;
        // One flag for the whole line: several forms reaching 0 together make one death.
        bool down = false;
        for (auto it = forms->begin(); it != forms->end(); ++it) {
            if (!it.value().is_number()) continue;
            const double h = it.value().get<double>();
            auto was = std::find_if(health_.begin(), health_.end(), [&](auto& p) { return p.first == it.key(); });
            if (was == health_.end()) {
                health_.emplace_back(it.key(), h);
                down = down || h <= 0;
            } else {
                // Only the drop from above 0 counts. Readings of 40, 0, 0, 100, 0 for one form
                // make two deaths, as the repeated 0 adds nothing.
                down = down || (was->second > 0 && h <= 0);
                was->second = h;
            }
        }
        deaths_ += down;
    } else if (kind == "log" && scenario_.empty()) {
        // "StartMission: scenario 3 'Mission Street Gunmen'"
        const std::string msg = l.value("msg", std::string());
        constexpr std::string_view kHead = "StartMission: scenario ";
        if (msg.rfind(kHead, 0) != 0) return;
        const size_t q = msg.find(" '", kHead.size());
        // Requiring q + 3 characters keeps the opening quote from passing as the closing one, and
        // the length taken below from going under zero.
        if (q == std::string::npos || msg.size() < q + 3 || msg.back() != '\'') return;
        try {
            // stoi throws on text without a number or out of range; the index then stays as it was
            // and a later line can still set the scenario.
            scenarioIndex_ = std::stoi(msg.substr(kHead.size(), q - kHead.size()));
        } catch (const std::exception&) {
            return;
        }
        // In the example above, q is 24 and the message has 48 characters, so 21 are taken from
        // position 26, the name without its quotes. Once a name is stored, later log lines are
        // skipped.
        scenario_ = msg.substr(q + 2, msg.size() - q - 3);
    }
}

// Overwrites only these five fields; the level numbers, result, times and restarts are left for
// the caller to fill.
void LevelTally::Into(LevelResult& r) const {
    r.shots = shots_;
    r.hits = hits_;
    r.deaths = deaths_;
    r.scenarioIndex = scenarioIndex_;
    r.scenario = scenario_;
}

}  // namespace ih

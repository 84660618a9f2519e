/*
 * Plays the game without a person until the asked number of levels is recorded or the run stops
 * early. Each frame the menu pilot reads the screen and reports what it saw, the field pilot acts
 * if play is on, and only then does the world advance. Trace lines feed a tally while a level is
 * open, and closing the level moves that tally into the report. The run ends with a table, an
 * optional JSON report and an exit code.
 */
#include "app/autopilot/autopilot_command.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/autopilot/autopilot_report.h"
#include "app/autopilot/field_pilot.h"
#include "app/autopilot/menu_pilot.h"
#include "app/autopilot/player_hands.h"
#include "engine/core/entity.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Where the player's forms are: what is under them fires the player's shots.
std::vector<std::string> FormPaths(const World& w) {
    std::vector<std::string> out;
    for (const Entity* e : w.entities())
        if (e->IsAlive() && e->CompareTag("Player")) out.push_back(e->Path());
    return out;
}

}  // namespace

int AutopilotCommand(const AutopilotArgs& a) {
    InstallLog(a.logLevel);
    if (a.levels < 1) return FailWith({"--levels must be a whole number >= 1"});
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(a.budget > 0 && std::isfinite(a.budget)))
        return FailWith({"--budget must be a finite number of game seconds > 0"});
    if (!a.report.empty()) {
        // Checked before playing: a report that cannot be written should not cost the run.
        const fs::path dir = fs::absolute(fs::path(a.report)).parent_path();
        // With an error_code, a path that cannot be examined counts as no folder instead of
        // throwing.
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return FailWith({"--report: no folder " + dir.string()});
        if (fs::is_directory(a.report, ec)) return FailWith({"--report: " + a.report + " is a folder"});
    }
    std::vector<std::string> errors;
    auto launch = Launch::Prepare(a, errors);
    if (!launch) return FailWith(errors);
    Host& host = launch->host();
    World& w = host.world();
    if (!host.scenes().LoadNow(launch->scene(), errors)) return FailWith(errors);

    PlayerHands hands(host.input());
    MenuPilot menu(w, host.input(), hands);
    FieldPilot field(w, hands, a.seed);

    RunReport report;
    report.seed = a.seed;
    report.levelsAsked = a.levels;
    LevelTally tally;
    LevelResult level;
    bool open = false;
    double levelStart = 0;
    Clock::time_point wallStart{}, runStart = Clock::now();
    // The hook already installed is kept: it still gets each line first, and it is put back after
    // the loop.
    auto previous = host.trace().onLine;
    host.trace().onLine = [&, previous](const ojson& l) {
        if (previous) previous(l);
        if (open) tally.Line(l);
    };
    // The trace goes to standard output: the table joins the progress lines on stderr.
    std::ostream& table = a.trace == "-" ? std::cerr : std::cout;

    // Closes the open level under the given result. Callers check open first; clearing it at the
    // end stops the tally and keeps the level from being recorded twice.
    auto finish = [&](const char* result) {
        level.result = result;
        level.gameSeconds = w.time().time - levelStart;
        level.wallSeconds = Since(wallStart);
        tally.Into(level);
        report.levels.push_back(level);
        std::cerr << ProgressLine(level, a.levels) << std::endl;
        open = false;
    };

    const float dt = 1.0f / 60.0f;  // the headless run's fixed frame
    while (int(report.levels.size()) < a.levels) {
        hands.BeforeFrame();
        const MenuPilot::Seen seen = menu.Frame(dt);
        if (seen.playBegan) {
            // Play beginning with no newly chosen level while one is open is a restart: the same
            // result goes on, with its clock and budget still running. Otherwise a new result
            // starts, and a level still open is first recorded as stopped.
            if (seen.levelChosen || !open) {
                if (open) finish("stopped");
                level = LevelResult{};
                // Counted after any finish above: with two levels recorded, this one is number 3.
                level.played = int(report.levels.size()) + 1;
                level.level = menu.chosenLevel();
                tally.Begin(FormPaths(w));
                levelStart = w.time().time;
                wallStart = Clock::now();
                open = true;
            } else {
                ++level.restarts;
            }
            field.BeginLevel();
        }
        if (seen.completed && open) finish("completed");
        // Measured in game time from the level's first start, restarts included. A level completed
        // this frame is already closed, so it can't also be given up.
        if (open && w.time().time - levelStart > a.budget) {
            finish("gave up");
            menu.LeaveLevel();
        }
        // Leaves before another frame runs once the last level is recorded.
        if (int(report.levels.size()) >= a.levels) break;
        if (menu.stuckSeconds() > a.stuckAfter) {
            report.stopped = std::string("stuck on the ") + MenuScreenName(seen.screen) + " screen for " +
                             std::to_string(int(a.stuckAfter)) + " s" +
                             (menu.lastClick().empty() ? "" : " (last click: " + menu.lastClick() + ")");
            break;
        }
        // The pilot acts before RunFrame, so its input is there for the frame about to run.
        if (seen.play) field.Frame(dt);
        w.RunFrame(dt);
        if (host.scenes().failed()) {
            report.stopped = "a scene did not load";
            break;
        }
        if (host.device().quitRequested()) {
            report.stopped = "the game quit";
            break;
        }
    }
    // A break can leave a level open; it is recorded with what it has so far.
    if (open) finish("stopped");
    report.wallSeconds = Since(runStart);
    // The hook holds references to this function's locals, so it must be gone before they are.
    host.trace().onLine = previous;
    host.trace().Flush();

    // Printed before the report file is written, so a failed write doesn't lose the results.
    table << SummaryTable(report) << std::flush;
    if (!report.stopped.empty()) std::cerr << "autopilot: " << report.stopped << std::endl;
    if (!a.report.empty()) {
        std::string why;
        if (!ReplaceFileAtomically(a.report, ReportJson(report).dump(2) + "\n", why)) {
            std::cerr << "error: --report: " << why << std::endl;
            return 1;
        }
    }
    return report.ok() ? 0 : 1;
}

}  // namespace ih

// The ironhawk command: headless runs, the game in a window, content validation, stored progress.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/autopilot/autopilot_command.h"
#include "app/bake_nav.h"
#include "app/commands.h"
#include "app/content_folder.h"
#include "app/window/command.h"

// Declares each subcommand with its options bound by reference to a local, parses once, then hands
// the filled locals to the one command that was named. An option left off the command line keeps
// the default its local already had. The command's return value becomes the exit code.
int main(int argc, char** argv) {
    CLI::App app{"Ironhawk: a police robot in an open city, headless runs, a window and tools"};
    // None: the game in a window where there is a desktop, else how to run it without one.
    app.require_subcommand(0, 1);

    // CLI11 keeps references to these fields and writes them during the parse, so every bound
    // struct, string and vector has to live in main until the parse is over.
    ih::RunArgs run;
    auto* r = app.add_subcommand("run", "run the game headless from a scene");
    r->add_option("--content", run.content, "content folder")->check(CLI::ExistingDirectory);
    r->add_option("--scene", run.scene, "scene name or build index (default: build index 0)");
    r->add_option("--data", run.data, "persistent data folder");
    r->add_option("--script", run.script, "input script (JSON)")->check(CLI::ExistingFile);
    r->add_option("--seed", run.seed, "random seed");
    r->add_option("--dt", run.dt, "real seconds per frame");
    // The option is kept in a variable so that --frames below can exclude it: giving both is a
    // parse error, which leaves at most one stop limit from the command line.
    auto* secs = r->add_option("--seconds", run.seconds, "stop after this many real seconds");
    r->add_option("--frames", run.frames, "stop after this many frames")->excludes(secs);
    r->add_option("--trace", run.trace, "write the trace to FILE, or - for standard output");
    r->add_option("--log-level", run.logLevel, "debug log level on stderr")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error", "off"}));
    r->add_flag("--open-urls", run.openUrls, "hand opened addresses to the desktop's handler");
    r->add_option("--state-hash", run.stateHash, "trace a hash of the world's state every N frames");
    r->add_option("--stats", run.stats, "trace entity and pool counts and the memory every N frames");
    r->add_option("--waypoints", run.waypoints, "designer mode: F9 or the middle button drops a waypoint, written to FILE");

    ih::PlayArgs play;
    auto* pl = app.add_subcommand("play", "play the game in a window (keyboard, mouse, touch, sound)");
    pl->add_option("--content", play.content, "content folder")->check(CLI::ExistingDirectory);
    pl->add_option("--scene", play.scene, "scene name or build index (default: build index 0)");
    pl->add_option("--data", play.data, "persistent data folder");
    pl->add_option("--script", play.script, "input script (JSON), as for run")->check(CLI::ExistingFile);
    pl->add_option("--seed", play.seed, "random seed");
    pl->add_flag("--fullscreen", play.fullscreen, "fill the screen");
    pl->add_option("--size", play.size, "window size WxH (default 1280x720)");
    auto* shot = pl->add_option("--screenshot", play.screenshot,
                                "render --frames frames at the fixed step, write the last as this PNG, exit");
    // Tied to --screenshot: a frame count without it is refused by the parser, since an
    // interactive session has no use for one.
    pl->add_option("--frames", play.frames, "frames before the screenshot (default 120)")->needs(shot);
    // The leading ! makes this a negative flag: passing --no-vsync stores false in play.vsync, and
    // leaving it off keeps the field's default.
    pl->add_flag("!--no-vsync", play.vsync, "do not wait for the display (frames are still capped at 60 Hz)");
    pl->add_flag("--overlay", play.overlay, "start with the F3 debug overlay shown");
    pl->add_option("--trace", play.trace, "write the trace to FILE, or - for standard output");
    pl->add_option("--state-hash", play.stateHash, "trace a hash of the world's state every N frames");
    pl->add_option("--stats", play.stats, "trace entity and pool counts and the memory every N frames");
    pl->add_option("--waypoints", play.waypoints, "designer mode: F9 or the middle button drops a waypoint, written to FILE");
    pl->add_option("--record", play.record,
                   "write every input as a script for run --script, playing at the fixed 1/60 s step");
    pl->add_option("--log-level", play.logLevel, "debug log level on stderr")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error", "off"}));

    ih::AutopilotArgs pilot;
    auto* ap = app.add_subcommand("autopilot", "the game played by the autopilot from the start, level after level, headless");
    ap->add_option("--content", pilot.content, "content folder")->check(CLI::ExistingDirectory);
    ap->add_option("--data", pilot.data, "persistent data folder");
    // Zero and negative counts are refused by the parser, so AutopilotCommand gets at least one
    // level to complete from here.
    ap->add_option("--levels", pilot.levels, "levels to complete (default 10)")->check(CLI::Range(1, 1000000));
    ap->add_option("--seed", pilot.seed, "random seed (the game's and the autopilot's)");
    ap->add_option("--trace", pilot.trace, "write the trace to FILE, or - for standard output");
    ap->add_option("--report", pilot.report, "write the per-level results as JSON to FILE");
    ap->add_option("--budget", pilot.budget, "game seconds a level may take before it is given up (default 900)");
    ap->add_option("--log-level", pilot.logLevel, "debug log level on stderr (default off; the trace has every line)")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error", "off"}));
    ap->add_option("--state-hash", pilot.stateHash, "trace a hash of the world's state every N frames");
    ap->add_option("--stats", pilot.stats, "trace entity and pool counts and the memory every N frames");

    std::string content = ih::DefaultContentFolder();
    auto* v = app.add_subcommand("validate", "check every scene, template and asset of the content");
    // Unlike the folder option of run, play and autopilot, this one has no ExistingDirectory
    // check, so a wrong folder gets as far as ValidateCommand.
    v->add_option("--content", content, "content folder");

    std::string data;
    std::vector<std::string> words;
    auto* p = app.add_subcommand("prefs", "inspect and edit the stored progress");
    p->add_option("--data", data, "persistent data folder");
    // Collects every remaining word without looking at it. The verb, the number of words and an
    // empty list are all left to PrefsCommand.
    p->add_option("words", words, "list | get KEY | set KEY VALUE | delete KEY");

    std::string analyticsData;
    std::string analyticsVerb;
    auto* an = app.add_subcommand("analytics", "show or clear the analytics events waiting to be sent");
    an->add_option("--data", analyticsData, "persistent data folder");
    an->add_option("verb", analyticsVerb, "list | clear")->required()->check(CLI::IsMember({"list", "clear"}));

    std::string bakeContent = ih::DefaultContentFolder();
    std::vector<std::string> bakeScenes;
    auto* bn = app.add_subcommand("bake-nav", "bake each scene's navigation mesh into the file its NavMeshSettings names");
    bn->add_option("--content", bakeContent, "content folder");
    // Required, so at least one scene has to be named; the names themselves are not checked by the
    // parser.
    bn->add_option("scenes", bakeScenes, "scene names")->required();

    // On a bad command line, and also for --help, this macro prints the message and returns from
    // main with CLI11's exit code. Everything below can rely on a completed parse.
    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) {
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        // A variable that is set but empty counts as no display: DISPLAY="" with WAYLAND_DISPLAY
        // unset gives false.
        const bool desktop = (x && *x) || (wl && *wl);
#ifdef IH_HAVE_PLAY
        // No subcommand was parsed, so play still holds its defaults and a bare ironhawk behaves
        // as ironhawk play does without options.
        if (desktop) return ih::PlayCommand(play);
#endif
        std::cout << (desktop ? "This build has no window (SDL2, OpenGL or Dear ImGui were missing when it was configured).\n"
                              : "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window.\n")
                  << "Watch the autopilot play ten levels headless:\n"
                     "  ironhawk autopilot --levels 10 --data \"$(mktemp -d)\"\n"
                     "Run a headless session with an input script and print its trace:\n"
                     "  ironhawk run --scene GamePlayWithBike --script FILE --trace -\n"
                     "More: ironhawk --help\n";
        // Printing the hints counts as success, while an explicit play in a build without a window
        // returns 1.
        return 0;
    }
    // At most one subcommand can be parsed, so the order of these tests doesn't matter.
    if (ap->parsed()) return ih::AutopilotCommand(pilot);
    if (r->parsed()) {
        return ih::RunCommand(run);
    }
    if (pl->parsed()) {
#ifdef IH_HAVE_PLAY
        return ih::PlayCommand(play);
#else
        std::cerr << "error: this build has no window (SDL2, OpenGL or Dear ImGui were missing when it was configured)\n";
        return 1;
#endif
    }
    if (v->parsed()) return ih::ValidateCommand(content);
    if (an->parsed()) return ih::AnalyticsCommand(analyticsData, analyticsVerb);
    if (bn->parsed()) return ih::BakeNavCommand(bakeContent, bakeScenes);
    // Only prefs is left here, because each other subcommand has returned above. A new subcommand
    // needs its own test before this line, or it would run as prefs.
    return ih::PrefsCommand(data, words);
}

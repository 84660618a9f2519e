// The ironhawk command: headless runs, content validation, stored progress.
#include <CLI/CLI.hpp>

#include "app/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Ironhawk: a police robot in an open city, headless runs and tools"};
    app.require_subcommand(1);

    ih::RunArgs run;
    auto* r = app.add_subcommand("run", "run the game headless from a scene");
    r->add_option("--content", run.content, "content folder")->check(CLI::ExistingDirectory);
    r->add_option("--scene", run.scene, "scene name or build index (default: build index 0)");
    r->add_option("--data", run.data, "persistent data folder");
    r->add_option("--script", run.script, "input script (JSON)")->check(CLI::ExistingFile);
    r->add_option("--seed", run.seed, "random seed");
    r->add_option("--dt", run.dt, "real seconds per frame");
    auto* secs = r->add_option("--seconds", run.seconds, "stop after this many real seconds");
    r->add_option("--frames", run.frames, "stop after this many frames")->excludes(secs);
    r->add_option("--trace", run.trace, "write the trace to FILE, or - for standard output");
    r->add_option("--log-level", run.logLevel, "debug log level on stderr")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error", "off"}));
    r->add_flag("--open-urls", run.openUrls, "hand opened addresses to the desktop's handler");

    std::string content = "content";
    auto* v = app.add_subcommand("validate", "check every scene, template and asset of the content");
    v->add_option("--content", content, "content folder");

    std::string data;
    std::vector<std::string> words;
    auto* p = app.add_subcommand("prefs", "inspect and edit the stored progress");
    p->add_option("--data", data, "persistent data folder");
    p->add_option("words", words, "list | get KEY | set KEY VALUE | delete KEY");

    CLI11_PARSE(app, argc, argv);
    if (r->parsed()) {
        return ih::RunCommand(run);
    }
    if (v->parsed()) return ih::ValidateCommand(content);
    return ih::PrefsCommand(data, words);
}

/*
 * Carries out the run, validate, prefs and analytics sub-commands. Each installs the log first,
 * and failures found here go through FailWith, whose result becomes the exit code. Running checks
 * its numbers before it prepares anything, while validating collects the errors of settings, build
 * list, library and scenes into one list, so a single pass reports them all.
 */
#include "app/commands.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/host.h"
#include "app/run_loop.h"
#include "app/script.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics_cli.h"

namespace ih {

namespace fs = std::filesystem;

static int Fail(const std::vector<std::string>& errors) { return FailWith(errors); }

int RunCommand(const RunArgs& a) {
    InstallLog(a.logLevel);
    // Written so that NaN fails every test: a NaN step never moves the clock, a run never ends.
    if (!(a.dt > 0 && a.dt <= 1)) return Fail({"--dt must be in (0, 1] seconds"});
    // Infinity passes the >= 0 test, so isfinite has to refuse it separately.
    if (a.seconds && !(*a.seconds >= 0 && std::isfinite(*a.seconds)))
        return Fail({"--seconds must be a finite number of seconds >= 0"});
    if (a.frames && *a.frames < 0) return Fail({"--frames must be a whole number >= 0"});
    std::vector<std::string> errors;
    auto launch = Launch::Prepare(a, errors);
    if (!launch) return Fail(errors);
    Host& host = launch->host();
    host.device().SetOpenUrls(a.openUrls);
    if (!host.scenes().LoadNow(launch->scene(), errors)) return Fail(errors);

    RunLimits limits;
    limits.dt = a.dt;
    limits.seconds = a.seconds;
    limits.frames = a.frames;
    const RunEnd end = RunHeadless(host, launch->script(), limits);
    // Flushed before the result is looked at, so a failed run's trace is written out too.
    host.trace().Flush();
    return end == RunEnd::Failed ? 1 : 0;
}

int ValidateCommand(const std::string& content) {
    InstallLog("warning");
    RegisterAllTypes();
    std::vector<std::string> errors;
    const fs::path root = content;
    Settings settings;
    settings.Load(root / "settings.json", errors);
    BuildList build;
    build.Load(root / "build.json", errors);
    ContentLibrary lib;
    lib.Load(root, errors);
    // Every scene file, in the build list or not, into a world that never runs a hook.
    // Nothing here may throw: a symlink loop or an odd name is reported by the file it concerns.
    std::vector<fs::path> scenes;
    std::error_code ec;
    fs::directory_iterator it(root / "scenes", ec), end;
    // The increment that takes an error code is used because ++ would throw; an error ends the
    // loop and is reported below. A missing scenes folder is no error in itself, but every scene
    // the build list names is then reported.
    for (; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") scenes.push_back(it->path());
    if (ec && ec != std::errc::no_such_file_or_directory) errors.push_back("scenes: cannot be listed: " + ec.message());
    // Directory order is unspecified; sorting keeps the errors in the same order from run to run.
    std::sort(scenes.begin(), scenes.end());
    for (auto& name : build.scenes) {
        std::error_code sec;
        // Looks at the link itself and not its target, so a dangling or looping link counts as
        // present here and is left to the reading below.
        if (!fs::exists(fs::symlink_status(root / "scenes" / (name + ".json"), sec)))
            errors.push_back("build.json: scene \"" + name + "\" has no file scenes/" + name + ".json");
    }
    for (auto& f : scenes) {
        // A new world for each file, so entities of one scene cannot affect the check of the next.
        World scratch;
        scratch.BeginBatch();
        const std::string label = "scenes/" + f.filename().string();
        json doc = ReadJsonFile(f, errors, label);
        if (!doc.is_null()) InstantiateScene(scratch, lib, doc, label, errors);
    }
    if (!errors.empty()) return Fail(errors);
    std::cout << "content OK: " << build.scenes.size() << " scenes in the build, " << scenes.size()
              << " scene files, " << lib.TemplateNames().size() << " templates\n";
    return 0;
}

int PrefsCommand(const std::string& data, const std::vector<std::string>& words) {
    InstallLog("warning");
    const fs::path folder = data.empty() ? DefaultDataFolder() : fs::path(data);
    std::string error;
    auto store = Store::Open(folder / "prefs.sqlite", &error);
    if (!store) return Fail({error});
    const std::string verb = words.empty() ? "list" : words[0];
    auto usage = [] { return Fail({"usage: ironhawk prefs [--data DIR] list | get KEY | set KEY VALUE | delete KEY"}); };
    if (verb == "list" && words.size() <= 1) {
        for (auto& [k, v] : store->List()) std::cout << k << " = " << v << "\n";
        return 0;
    }
    if (verb == "get" && words.size() == 2) {
        // Asked first so that an absent key gives an error and a failing exit code instead of some
        // printed value.
        if (!store->Has(words[1])) return Fail({"no key \"" + words[1] + "\""});
        std::cout << store->Get(words[1]) << "\n";
        return 0;
    }
    if (verb == "set" && words.size() == 3) {
        try {
            size_t used = 0;
            const long long v = std::stoll(words[2], &used);
            // stoll stops at the first character that is no digit: "12abc" gives 12 with 2 of 5
            // characters used and is refused. "3000000000" fits a long long but is above
            // INT32_MAX, 2147483647. Both throw into the same handler as stoll's own errors,
            // before anything is set.
            if (used != words[2].size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("");
            store->Set(words[1], int32_t(v));
        } catch (const std::exception&) {
            return Fail({"the value must be a 32-bit integer, not \"" + words[2] + "\""});
        }
        // The new value counts as stored only if the flush succeeds, so a failed write shows in
        // the exit code.
        return store->Flush() ? 0 : 1;
    }
    if (verb == "delete" && words.size() == 2) {
        store->Delete(words[1]);
        return store->Flush() ? 0 : 1;
    }
    // Reached by an unknown verb and also by a known one with the wrong number of words, such as
    // "get" without a key.
    return usage();
}

}  // namespace ih

namespace ih {

int AnalyticsCommand(const std::string& data, const std::string& verb) {
    InstallLog("warning");
    const fs::path folder = data.empty() ? DefaultDataFolder() : fs::path(data);
    // Any verb other than "clear" lists, so a mistyped one deletes nothing.
    return verb == "clear" ? ClearAnalyticsOutbox(folder) : ListAnalyticsOutbox(folder, std::cout);
}

}  // namespace ih

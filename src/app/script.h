#pragma once
// Input scripts for headless runs (docs/script-format.md): steps at a real time, or a time
// after the first trace event matching a pattern, that press keys, move virtual axes, click
// buttons, move the pointer, touch the screen, call operations, send named messages or stop
// the run.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace ih {

class Host;
class ContentLibrary;
struct BuildList;

struct ScriptStep {
    enum class Action { Key, Hold, Axis, Click, Pointer, Touch, Call, Send, Quit, Screen };
    Action action = Action::Quit;
    std::optional<double> at;   // real seconds since start
    std::optional<uint64_t> frame;   // between frames, once this many have run
    std::optional<uint64_t> frames;  // "frames": how long a hold or axis lasts, in frames
    nlohmann::json when;        // pattern: every field must equal the trace line's
    double after = 0;
    double duration = 0;        // "for"
    std::string key;            // key, hold
    std::vector<std::pair<std::string, float>> axes;
    std::string path;           // click, call entity, send target
    std::string op;             // call operation, send message
    std::string pointerPhase;   // pointer, touch: down, move, up
    float x = 0, y = 0;
    int touchId = 0;
    int button = 0;             // pointer: 0 left, 1 right, 2 middle
    nlohmann::json arg;         // call / send argument
    std::string argKind;        // send: "int" or "float"
    size_t index = 0;
};

class Script {
public:
    // Parses and checks a script against the content: every entity name in a path must be one
    // that a scene or template defines, and where the content fixes what the path finds, the
    // operation must exist on it. A path the content cannot settle (a template's copy under
    // another entity) is resolved at the step. Problems go to `errors` as "file: /steps/N: …".
    static std::optional<Script> Load(const std::filesystem::path& file, const ContentLibrary& lib,
                                      const BuildList& build, std::vector<std::string>& errors);
    static std::optional<Script> Parse(const nlohmann::json& doc, const std::string& label,
                                       const ContentLibrary* lib, const BuildList* build,
                                       std::vector<std::string>& errors);

    // Hooks the script to a run: remembers when pattern events happen.
    void Attach(Host& host);
    // Runs every step due by the current real time (called between frames).
    void Apply(Host& host);
    // Every step has run and every hold has been released.
    bool finished() const;
    bool quitRequested() const { return quit_; }
    // Called with every step as it runs, before its effect (a session recorder).
    std::function<void(const ScriptStep&)> onStep;

private:
    struct Release {
        double at;
        std::optional<uint64_t> frame;  // released once this many frames have run, instead
        std::string key;
        std::vector<std::pair<std::string, float>> axes;
    };
    void Run(Host& host, const ScriptStep& s);
    void RunTouch(Host& host, const ScriptStep& s);
    std::vector<ScriptStep> steps_;
    std::vector<std::optional<double>> matched_;  // real time of each step's pattern event
    std::vector<bool> done_;
    std::vector<Release> releases_;
    std::vector<Touch> touches_;     // as last handed to the input, aged a frame at a time
    uint64_t touchFrame_ = 0;
    bool quit_ = false;
};

}  // namespace ih

#pragma once
// `ironhawk play --record FILE`: every value handed to the world's input (window events and a
// script's input steps alike) and every other step a script runs, with the frame it came
// before, written as an input script (docs/script-format.md) that `ironhawk run --script`
// replays frame for frame: frame-timed steps, holds counted in frames, one quit at the end.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace ih {

class Script;
struct ScriptStep;

class InputRecorder : public InputTap {
public:
    // Taps `input` (and the script's steps, when there is one) until destroyed.
    InputRecorder(const World& w, Input& input, Script* script);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // The script so far, closed by a quit at the current frame; `note` goes on that step.
    nlohmann::ordered_json Finish(const std::string& note) const;
    // Finish, one step a line; false with a message when the file cannot be written.
    bool Write(const std::filesystem::path& file, const std::string& note, std::string* error) const;

    void OnKey(std::string_view key, bool down) override;
    void OnAxis(std::string_view axis, float value) override;
    void OnPointer(const Vec2& p) override;
    void OnPointerButton(int b, bool down) override;
    void OnTouches(const std::vector<Touch>& t) override;
    void OnScreenSize(const Vec2& s) override;

private:
    using ojson = nlohmann::ordered_json;
    void Advance();  // a new frame: the last frame's touches become steps
    void FlushTouches(std::vector<ojson>& steps, std::vector<Touch>& model) const;
    ojson Step(uint64_t frame) const { return ojson{{"frame", frame}}; }
    void OnScriptStep(const ScriptStep& s);

    const World& world_;
    Input& input_;
    Script* script_;
    uint64_t frame_ = 0;
    std::vector<ojson> steps_;
    // Keys held down: the index of their hold step and the frame it went down.
    std::map<std::string, std::pair<size_t, uint64_t>, std::less<>> held_;
    size_t axisStep_ = SIZE_MAX;     // this frame's axis step
    Vec2 pointer_{0};
    bool buttons_[3] = {};
    size_t pointerMove_ = SIZE_MAX;  // this frame's pointer move, which a button step replaces
    Vec2 screen_;
    std::vector<Touch> touchModel_;  // what the input holds for the next frame, as it ages it
    std::vector<Touch> frameTouches_;
    bool touchesSet_ = false;        // a source handed over touches this frame
};

}  // namespace ih

#include "app/input_recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "app/script.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

namespace {

using ojson = nlohmann::ordered_json;

// The float's shortest decimal form when it reads back as the same float, else its exact
// double: the replay must hand over the very same value.
ojson Number(float v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const double d = std::strtod(std::string(buf, end).c_str(), nullptr);
    return float(d) == v ? ojson(d) : ojson(double(v));
}

ojson Xy(const Vec2& p) { return ojson::array({Number(p.x), Number(p.y)}); }

// What the input keeps for the next frame of the touches it was handed (input.cpp ages them so).
void Age(std::vector<Touch>& t) {
    std::erase_if(t, [](const Touch& k) { return k.phase == Touch::Phase::Ended; });
    for (Touch& k : t) k.phase = Touch::Phase::Stationary;
}

}  // namespace

InputRecorder::InputRecorder(const World& w, Input& input, Script* script)
    : world_(w), input_(input), script_(script), frame_(w.time().frameCount), screen_(Input().screenSize()) {
    input_.SetTap(this);
    if (script_) script_->onStep = [this](const ScriptStep& s) { OnScriptStep(s); };
}

InputRecorder::~InputRecorder() {
    input_.SetTap(nullptr);
    if (script_) script_->onStep = nullptr;
}

void InputRecorder::Advance() {
    const uint64_t now = world_.time().frameCount;
    if (now == frame_) return;
    if (touchesSet_) FlushTouches(steps_, touchModel_);
    touchesSet_ = false;
    Age(touchModel_);
    frame_ = now;
    axisStep_ = pointerMove_ = SIZE_MAX;
}

// Touch steps that turn what the input holds into the list last handed over this frame.
void InputRecorder::FlushTouches(std::vector<ojson>& steps, std::vector<Touch>& model) const {
    for (const Touch& t : frameTouches_) {
        auto it = std::find_if(model.begin(), model.end(), [&](const Touch& k) { return k.id == t.id; });
        const char* phase = nullptr;
        if (it == model.end() || t.phase == Touch::Phase::Began) phase = "down";
        else if (t.phase == Touch::Phase::Moved) phase = "move";
        else if (t.phase == Touch::Phase::Ended) phase = "up";
        if (!phase) continue;  // stationary: the input ages it so by itself
        ojson s = Step(frame_);
        s["touch"] = {{phase, Xy(t.position)}, {"id", t.id}};
        steps.push_back(std::move(s));
    }
    for (const Touch& k : model)
        if (std::none_of(frameTouches_.begin(), frameTouches_.end(), [&](const Touch& t) { return t.id == k.id; }))
            log::Warning("record: finger {} was dropped without ending at frame {}; a replay keeps it down", k.id,
                         frame_);
    model = frameTouches_;
}

void InputRecorder::OnKey(std::string_view key, bool down) {
    Advance();
    auto it = held_.find(key);
    if (down) {
        if (it != held_.end()) return;  // already down: changes nothing
        ojson s = Step(frame_);
        s["hold"] = key;
        s["frames"] = 0;
        held_.emplace(std::string(key), std::make_pair(steps_.size(), frame_));
        steps_.push_back(std::move(s));
        return;
    }
    if (it == held_.end()) return;  // already up
    auto [index, since] = it->second;
    if (since == frame_) {
        steps_[index] = Step(frame_);  // down and up before one frame: a tap
        steps_[index]["key"] = key;
    } else {
        steps_[index]["frames"] = frame_ - since;
    }
    held_.erase(it);
}

void InputRecorder::OnAxis(std::string_view axis, float value) {
    Advance();
    value = std::clamp(value, -1.f, 1.f);  // as the input keeps it
    if (axisStep_ == SIZE_MAX) {
        axisStep_ = steps_.size();
        ojson s = Step(frame_);
        s["axis"] = ojson::object();
        steps_.push_back(std::move(s));
    }
    steps_[axisStep_]["axis"][std::string(axis)] = Number(value);
}

void InputRecorder::OnPointer(const Vec2& p) {
    Advance();
    if (p == pointer_) return;
    pointer_ = p;
    if (pointerMove_ == SIZE_MAX) {
        pointerMove_ = steps_.size();
        steps_.push_back(Step(frame_));
    }
    steps_[pointerMove_]["pointer"] = {{"move", Xy(p)}};
}

void InputRecorder::OnPointerButton(int b, bool down) {
    Advance();
    if (buttons_[b] == down) return;
    buttons_[b] = down;
    ojson s = Step(frame_);
    s["pointer"] = {{down ? "down" : "up", Xy(pointer_)}};
    if (b != 0) s["pointer"]["button"] = b;
    // A down or up sets the position too: it takes the place of this frame's last move.
    if (pointerMove_ != SIZE_MAX && pointerMove_ + 1 == steps_.size()) {
        steps_[pointerMove_] = std::move(s);
    } else {
        steps_.push_back(std::move(s));
    }
    pointerMove_ = SIZE_MAX;
}

void InputRecorder::OnTouches(const std::vector<Touch>& t) {
    Advance();
    frameTouches_ = t;  // the last list of a frame is the one the frame samples
    touchesSet_ = true;
}

void InputRecorder::OnScreenSize(const Vec2& s) {
    Advance();
    if (s == screen_) return;
    screen_ = s;
    ojson step = Step(frame_);
    step["screen"] = Xy(s);
    steps_.push_back(std::move(step));
}

void InputRecorder::OnScriptStep(const ScriptStep& s) {
    Advance();
    ojson step = Step(frame_);
    switch (s.action) {
        case ScriptStep::Action::Click: step["click"] = s.path; break;
        case ScriptStep::Action::Call:
            step["call"] = {{"entity", s.path}, {"op", s.op}};
            if (!s.arg.is_null()) step["call"]["arg"] = ojson::parse(s.arg.dump());
            break;
        case ScriptStep::Action::Send:
            step["send"] = {{"to", s.path}, {"message", s.op}, {s.argKind, ojson::parse(s.arg.dump())}};
            break;
        default: return;  // input steps arrive through the tap; the record ends with its own quit
    }
    steps_.push_back(std::move(step));
}

ojson InputRecorder::Finish(const std::string& note) const {
    std::vector<ojson> steps = steps_;
    std::vector<Touch> model = touchModel_;
    const uint64_t now = world_.time().frameCount;
    // The last frame's touches are still to come when nothing followed them.
    if (touchesSet_) FlushTouches(steps, model);
    // Keys still down stay down to the end.
    for (auto& [key, held] : held_) steps[held.first]["frames"] = now + 1 - held.second;
    ojson quit = Step(now);
    quit["quit"] = true;
    if (!note.empty()) quit["note"] = note;
    steps.push_back(std::move(quit));
    return ojson{{"steps", std::move(steps)}};
}

bool InputRecorder::Write(const std::filesystem::path& file, const std::string& note, std::string* error) const {
    const ojson doc = Finish(note);
    std::string text = "{\"steps\": [\n";
    const auto& steps = doc["steps"];
    for (size_t i = 0; i < steps.size(); ++i)
        text += "  " + steps[i].dump() + (i + 1 < steps.size() ? ",\n" : "\n");
    text += "]}\n";
    // A crash while writing leaves the last complete record.
    std::string why;
    if (ReplaceFileAtomically(file, text, why))
        return true;
    if (error) *error = "cannot write the record to " + file.string() + ": " + why;
    return false;
}

}  // namespace ih

/*
 * Turns a JSON input script into timed steps and plays them against a running host. Parsing checks
 * each step's form, and its targets where the content can tell, collects all the problems and
 * yields a script only when there are none. Attach hooks the trace so that "when" steps can see
 * their line, and has to come before the frames whose lines matter. Apply then runs before each
 * frame: it lets go of holds and axes that are over, then runs the steps that are due. Steps,
 * their match times and their done flags share one index.
 */
#include "app/script.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "app/host.h"
#include "engine/core/content.h"
#include "engine/core/log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// Entity paths that scenes and templates define, and every entity name at any depth, with
// the component types on each.
struct ContentIndex {
    using TypeList = std::vector<const TypeInfo*>;
    std::map<std::string, TypeList> paths;
    // Entities that share a name or a path pool their types in one list, so a check passes when at
    // least one of them offers the operation.
    std::map<std::string, TypeList> names;

    // Records the entity and then its children, depth first. A root Hud with a child Pause gives
    // the paths Hud and Hud/Pause and the names Hud and Pause. Component types that the registry
    // doesn't know are left out.
    void AddEntity(const json& e, const std::string& prefix) {
        if (!e.is_object()) return;
        const std::string name = e.value("name", std::string("Entity"));
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        TypeList types;
        if (e.contains("components") && e["components"].is_array())
            for (auto& c : e["components"])
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    if (const TypeInfo* t = Types().Find(c["type"].get<std::string>())) types.push_back(t);
        // The entity's own type joins the list because Run offers click and call operations to the
        // entity as well as to its components.
        types.push_back(&Entity::StaticType());
        auto& p = paths[path];
        p.insert(p.end(), types.begin(), types.end());
        auto& n = names[name];
        n.insert(n.end(), types.begin(), types.end());
        if (e.contains("children") && e["children"].is_array())
            for (auto& ch : e["children"]) AddEntity(ch, path);
    }
    // What the content says a target path finds. A bare name finds an entity of that name at
    // any depth; a path from a root is fixed by the files unless a copy of a template is placed
    // under another entity at run time, which only the run can tell.
    enum class Reach { Unknown, Fixed, AtRunTime };
    // Sets types only when it returns Fixed, so callers may dereference it in that case alone. The
    // pointer refers into the index and lasts as long as the index does.
    Reach Resolve(const std::string& path, const TypeList** types) const {
        const bool bare = path.find('/') == std::string::npos;
        const auto& table = bare ? names : paths;
        if (auto it = table.find(path); it != table.end()) {
            *types = &it->second;
            return Reach::Fixed;
        }
        if (bare) return Reach::Unknown;
        // Checks the path part by part. For A/B/C, which no file spells out, three known names
        // mean that a run could still assemble it; one unknown name rules it out.
        for (size_t from = 0; from <= path.size();) {
            const size_t slash = std::min(path.find('/', from), path.size());
            if (!names.count(path.substr(from, slash - from))) return Reach::Unknown;
            from = slash + 1;
        }
        return Reach::AtRunTime;
    }
    // The kind of the argument is part of the lookup: an operation of the right name that is
    // registered for another kind need not be found.
    static bool HasOp(const TypeList& types, const std::string& op, ArgKind kind) {
        for (const TypeInfo* t : types)
            if (t->FindOp(HashName(op), kind)) return true;
        return false;
    }
    // Read errors go to a throwaway list: an unreadable content file adds nothing to the index and
    // is not reported as a problem of the script.
    void AddFile(const fs::path& f) {
        std::vector<std::string> ignore;
        json doc = ReadJsonFile(f, ignore, f.string());
        if (doc.is_object() && doc.contains("entities") && doc["entities"].is_array())
            for (auto& e : doc["entities"]) AddEntity(e, "");
    }
};

// Empty when the constant fits what an operation takes; else why not. JSON integers are 64-bit
// and would wrap silently on the way to a 32-bit argument.
std::string OutOfRange(const json& a) {
    // Unsigned comes first because the library's is_number_integer also accepts unsigned values.
    // Read as int64_t, 18446744073709551615 would turn into -1 and pass. Here 2147483647 passes
    // and 2147483648 doesn't.
    if (a.is_number_unsigned()) return a.get<uint64_t>() <= uint64_t(INT32_MAX) ? "" : "32-bit integer";
    if (a.is_number_integer()) {
        const int64_t v = a.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? "" : "32-bit integer";
    }
    // A double such as 1e39 is finite but has no finite float, so it is refused before the
    // narrowing in ArgOfJson or Run.
    if (a.is_number_float()) return std::abs(a.get<double>()) <= FLT_MAX ? "" : "32-bit float";
    return "";
}

// Integers are tested before numbers in general, since is_number is true for both: 1 gives Int and
// 1.0 gives Float. Arrays and objects both end up as Object.
ArgKind KindOfJson(const json& a) {
    if (a.is_null()) return ArgKind::None;
    if (a.is_boolean()) return ArgKind::Bool;
    if (a.is_number_integer()) return ArgKind::Int;
    if (a.is_number()) return ArgKind::Float;
    if (a.is_string()) return ArgKind::String;
    return ArgKind::Object;
}

// The narrowing to 32 bits relies on Parse having passed the constant through OutOfRange. Null,
// arrays and objects all become an empty Arg.
Arg ArgOfJson(const json& a) {
    switch (KindOfJson(a)) {
        case ArgKind::Bool: return Arg(a.get<bool>());
        case ArgKind::Int: return Arg(a.get<int32_t>());
        case ArgKind::Float: return Arg(a.get<float>());
        case ArgKind::String: return Arg(a.get<std::string>());
        default: return Arg();
    }
}

// The frame a hold or axis with "frames" ends at; none for one timed by "for".
std::optional<uint64_t> ReleaseFrame(const World& w, const ScriptStep& s) {
    // With "frames" 3 and a frame count of 10 the result is 13, the count at which Apply lets go.
    if (!s.frames) return std::nullopt;
    return w.time().frameCount + *s.frames;
}

// True when the line has every key of the pattern with an equal value; further keys in the line
// don't matter. Nested objects have to be equal as a whole. The line keeps its keys in order and
// the pattern doesn't, so each value goes through text to become the same JSON type before the
// comparison.
bool Matches(const json& pattern, const ojson& line) {
    for (auto it = pattern.begin(); it != pattern.end(); ++it) {
        if (!line.contains(it.key())) return false;
        if (json::parse(line[it.key()].dump()) != it.value()) return false;
    }
    return true;
}

}  // namespace

// Passes the library and the build list on, so a script loaded from a file has its click and call
// targets checked against the content.
std::optional<Script> Script::Load(const fs::path& file, const ContentLibrary& lib, const BuildList& build,
                                   std::vector<std::string>& errors) {
    json doc = ReadJsonFile(file, errors, file.string());
    if (doc.is_null()) return std::nullopt;
    return Parse(doc, file.string(), &lib, &build, errors);
}

// Without a library the form of each step is still checked, but targets are left to the run. Only
// errors added by this call make it fail: the list may already hold others when it comes in.
std::optional<Script> Script::Parse(const json& doc, const std::string& label, const ContentLibrary* lib,
                                    const BuildList* build, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    const json* steps = &doc;
    if (doc.is_object() && doc.contains("steps")) steps = &doc["steps"];
    if (!steps->is_array()) {
        errors.push_back(label + ": /: expected an array of steps or {\"steps\": [...]}");
        return std::nullopt;
    }
    ContentIndex index;
    if (lib && build) {
        for (auto& s : build->scenes) index.AddFile(lib->folder() / "scenes" / (s + ".json"));
        for (auto& t : lib->TemplateNames()) index.AddFile(lib->folder() / "templates" / (t + ".json"));
    }
    Script script;
    // An unknown key is an error, so a misspelt one can't be silently ignored. "note" is accepted
    // but never read. A new action has to be added here, to the list that counts actions, to the
    // branches below and to the names in Run.
    static const std::set<std::string> known = {"at", "when", "after", "for", "key", "hold", "axis", "click",
                                                "pointer", "touch", "call", "send", "quit", "note",
                                                "frame", "frames", "screen"};
    // One pass reports the problems of all steps. A step is abandoned early only when it is no
    // object or its action is unclear; otherwise checking goes on after an error.
    for (size_t i = 0; i < steps->size(); ++i) {
        const json& j = (*steps)[i];
        const std::string where = label + ": /steps/" + std::to_string(i);
        auto fail = [&](const std::string& what) { errors.push_back(where + ": " + what); };
        if (!j.is_object()) {
            fail("expected a step object");
            continue;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) fail("unknown key \"" + it.key() + "\"");
        ScriptStep s;
        s.index = i;
        // The first of "at", "when" and "frame" found here is the one read; the check after this
        // chain reports a step that has several. "after" has a meaning only beside "when".
        if (j.contains("at")) {
            if (!j["at"].is_number() || j["at"].get<double>() < 0) fail("\"at\" must be seconds >= 0");
            else s.at = j["at"].get<double>();
        } else if (j.contains("when")) {
            if (!j["when"].is_object() || j["when"].empty()) fail("\"when\" must be a pattern object");
            else s.when = j["when"];
            if (j.contains("after")) {
                if (!j["after"].is_number()) fail("\"after\" must be seconds");
                else s.after = j["after"].get<double>();
            }
        } else if (j.contains("frame")) {
            // The JSON parser stores whole literals without a sign as unsigned, so 12 passes while
            // -1 and 12.0 are refused.
            if (!j["frame"].is_number_unsigned()) fail("\"frame\" must be a whole number of frames >= 0");
            else s.frame = j["frame"].get<uint64_t>();
        } else {
            fail("a step needs \"at\", \"when\" or \"frame\"");
        }
        if (int(j.contains("at")) + int(j.contains("when")) + int(j.contains("frame")) > 1)
            fail("a step has one of \"at\", \"when\" and \"frame\"");
        if (j.contains("frames")) {
            if (!j["frames"].is_number_unsigned()) fail("\"frames\" must be a whole number of frames >= 0");
            else if (j.contains("for")) fail("a step has \"for\" or \"frames\", not both");
            else s.frames = j["frames"].get<uint64_t>();
        }
        if (j.contains("for")) {
            if (!j["for"].is_number() || j["for"].get<double>() < 0) fail("\"for\" must be seconds >= 0");
            else s.duration = j["for"].get<double>();
        }
        int actions = 0;
        for (const char* a : {"key", "hold", "axis", "click", "pointer", "touch", "call", "send", "quit", "screen"})
            actions += j.contains(a);
        if (actions != 1) {
            fail("a step does exactly one of key, hold, axis, click, pointer, touch, call, send, quit, screen");
            continue;
        }
        // Reports a bad value and returns an empty string, so the rest of the step can still be
        // checked. The click branch skips its lookup for an empty path to avoid a second error.
        auto needString = [&](const char* k) -> std::string {
            if (!j[k].is_string() || j[k].get<std::string>().empty()) {
                fail(std::string("\"") + k + "\" must be a non-empty string");
                return "";
            }
            return j[k].get<std::string>();
        };
        if (j.contains("key")) {
            s.action = ScriptStep::Action::Key;
            s.key = needString("key");
        } else if (j.contains("hold")) {
            s.action = ScriptStep::Action::Hold;
            s.key = needString("hold");
            if (!j.contains("for") && !j.contains("frames")) fail("\"hold\" needs \"for\" or \"frames\"");
        } else if (j.contains("axis")) {
            s.action = ScriptStep::Action::Axis;
            if (!j["axis"].is_object() || j["axis"].empty()) fail("\"axis\" must map axis names to values");
            else
                for (auto it = j["axis"].begin(); it != j["axis"].end(); ++it) {
                    if (!it.value().is_number() || std::abs(it.value().get<double>()) > 1)
                        fail("axis \"" + it.key() + "\" must be a number in -1..1");
                    else s.axes.emplace_back(it.key(), it.value().get<float>());
                }
        } else if (j.contains("click")) {
            s.action = ScriptStep::Action::Click;
            s.path = needString("click");
            const ContentIndex::TypeList* types = nullptr;
            // Three outcomes: an unknown target is an error, a fixed one needs a Click operation
            // without argument, and one that only the run can settle is accepted here and may
            // still draw a warning from Run.
            const auto reach = lib && !s.path.empty() ? index.Resolve(s.path, &types) : ContentIndex::Reach::AtRunTime;
            if (reach == ContentIndex::Reach::Unknown ||
                (reach == ContentIndex::Reach::Fixed && !ContentIndex::HasOp(*types, "Click", ArgKind::None)))
                fail("no button \"" + s.path + "\" in any scene or template of the content");
        } else if (j.contains("pointer")) {
            s.action = ScriptStep::Action::Pointer;
            const json& p = j["pointer"];
            const bool hasButton = p.is_object() && p.contains("button");
            // Exactly one phase key is allowed beside the optional button: {"down": [5, 6],
            // "button": 1} has size 2, which is 1 + 1. A lone "button" fails because its size is
            // 1, not 2.
            bool ok = p.is_object() && p.size() == 1 + size_t(hasButton);
            if (ok && hasButton) {
                ok = p["button"].is_number_integer() && p["button"].get<int64_t>() >= 0 && p["button"].get<int64_t>() <= 2;
                if (ok) s.button = p["button"].get<int>();
            }
            if (ok) {
                // This JSON type sorts its keys, so "button" comes before each valid phase and is
                // stepped over. The size check guarantees that another key follows it.
                auto it = p.begin();
                if (it.key() == "button") ++it;
                s.pointerPhase = it.key();
                const json& xy = it.value();
                ok = (s.pointerPhase == "down" || s.pointerPhase == "move" || s.pointerPhase == "up") &&
                     xy.is_array() && xy.size() == 2 && xy[0].is_number() && xy[1].is_number();
                if (ok) s.x = xy[0].get<float>(), s.y = xy[1].get<float>();
            }
            if (!ok) fail("\"pointer\" must be {\"down\"|\"move\"|\"up\": [x, y], \"button\"?: 0..2}");
        } else if (j.contains("screen")) {
            s.action = ScriptStep::Action::Screen;
            const json& wh = j["screen"];
            if (!wh.is_array() || wh.size() != 2 || !wh[0].is_number() || !wh[1].is_number() ||
                !(wh[0].get<double>() >= 0 && wh[0].get<double>() <= 65536) ||
                !(wh[1].get<double>() >= 0 && wh[1].get<double>() <= 65536))
                fail("\"screen\" must be [width, height] in pixels, each 0..65536");
            else s.x = wh[0].get<float>(), s.y = wh[1].get<float>();
        } else if (j.contains("touch")) {
            s.action = ScriptStep::Action::Touch;
            const json& t = j["touch"];
            bool ok = t.is_object() && (t.size() == 1 || (t.size() == 2 && t.contains("id")));
            if (ok && t.contains("id")) {
                ok = t["id"].is_number_integer() && OutOfRange(t["id"]).empty();
                if (ok) s.touchId = t["id"].get<int>();
            }
            for (auto it = t.begin(); ok && it != t.end(); ++it) {
                if (it.key() == "id") continue;
                s.pointerPhase = it.key();
                const json& xy = it.value();
                ok = (s.pointerPhase == "down" || s.pointerPhase == "move" || s.pointerPhase == "up") &&
                     xy.is_array() && xy.size() == 2 && xy[0].is_number() && xy[1].is_number();
                if (ok) s.x = xy[0].get<float>(), s.y = xy[1].get<float>();
            }
            // An object with nothing but "id" gets through the loop with ok still true; the empty
            // phase is what catches it.
            if (!ok || s.pointerPhase.empty()) fail("\"touch\" must be {\"down\"|\"move\"|\"up\": [x, y], \"id\"?: finger number}");
        } else if (j.contains("call")) {
            s.action = ScriptStep::Action::Call;
            const json& c = j["call"];
            if (!c.is_object() || !c.contains("entity") || !c["entity"].is_string() || !c.contains("op") ||
                !c["op"].is_string()) {
                fail("\"call\" must be {\"entity\": path, \"op\": name, \"arg\"?: constant}");
            } else {
                s.path = c["entity"].get<std::string>();
                s.op = c["op"].get<std::string>();
                s.arg = c.value("arg", json());
                const ContentIndex::TypeList* types = nullptr;
                const auto reach = lib ? index.Resolve(s.path, &types) : ContentIndex::Reach::AtRunTime;
                // Range comes first, and the chain reports one problem at a time. The types
                // pointer is read only in the Fixed case, the one in which Resolve has set it.
                if (const std::string range = OutOfRange(s.arg); !range.empty())
                    fail("\"arg\" " + s.arg.dump() + " is outside the " + range + " range");
                else if (reach == ContentIndex::Reach::Unknown)
                    fail("no entity \"" + s.path + "\" in any scene or template of the content");
                else if (reach == ContentIndex::Reach::Fixed && !ContentIndex::HasOp(*types, s.op, KindOfJson(s.arg)))
                    fail("no operation \"" + s.op + "\" taking " + ArgKindName(KindOfJson(s.arg)) + " on \"" +
                         s.path + "\"");
            }
        } else if (j.contains("send")) {
            s.action = ScriptStep::Action::Send;
            const json& m = j["send"];
            // Comparing the two flags later refuses both "int" and "float" together as well as
            // neither of them.
            const bool hasInt = m.is_object() && m.contains("int"), hasFloat = m.is_object() && m.contains("float");
            if (!m.is_object() || !m.contains("to") || !m["to"].is_string() || !m.contains("message") ||
                !m["message"].is_string() || hasInt == hasFloat) {
                fail("\"send\" must be {\"to\": path|\"tag:NAME\"|\"type:COMPONENT\", \"message\": name, \"int\"|\"float\": value}");
            } else {
                s.path = m["to"].get<std::string>();
                s.op = m["message"].get<std::string>();
                s.argKind = hasInt ? "int" : "float";
                s.arg = hasInt ? m["int"] : m["float"];
                if (hasInt && !s.arg.is_number_integer()) fail("\"int\" must be an integer");
                else if (hasFloat && !s.arg.is_number()) fail("\"float\" must be a number");
                else if (const std::string range = OutOfRange(s.arg); !range.empty())
                    fail(std::string(hasInt ? "\"int\" " : "\"float\" ") + s.arg.dump() + " is outside the " + range +
                         " range");
                // Only a "type:" target can be checked here, against the registry. Tags and paths
                // are looked up when the step runs, and a target that isn't there gets a warning.
                if (s.path.rfind("type:", 0) == 0 && !Types().Find(s.path.substr(5)))
                    fail("no component type \"" + s.path.substr(5) + "\"");
            }
        } else {
            // Exactly one action was counted and the others are handled above, so this is "quit".
            // Its value is not read.
            s.action = ScriptStep::Action::Quit;
        }
        script.steps_.push_back(std::move(s));
    }
    if (errors.size() != before) return std::nullopt;
    // Both lists have to stay as long as steps_, because Attach and Apply use one index for all
    // three.
    script.matched_.assign(script.steps_.size(), std::nullopt);
    script.done_.assign(script.steps_.size(), false);
    return script;
}

// Chains onto the trace's present listener instead of replacing it. The new listener captures
// this, so the script must neither move nor be destroyed while the trace can still write lines.
void Script::Attach(Host& host) {
    auto previous = host.trace().onLine;
    host.trace().onLine = [this, previous](const ojson& line) {
        if (previous) previous(line);
        // Only the first matching line counts, as a filled slot is never overwritten. A match at
        // rt 2.5 with "after" 0.5 makes the step due at 3.0.
        for (size_t i = 0; i < steps_.size(); ++i)
            if (!matched_[i] && !steps_[i].when.is_null() && Matches(steps_[i].when, line))
                matched_[i] = line["rt"].get<double>();
    };
}

// A "when" step whose line never comes keeps this false, as does a hold that has not been let go.
// Such a run ends only for another reason, such as a limit or a quit.
bool Script::finished() const {
    for (bool d : done_)
        if (!d) return false;
    return releases_.empty();
}

void Script::Apply(Host& host) {
    const double now = host.world().time().realtime;
    const uint64_t frame = host.world().time().frameCount;
    // Releases go before new steps: when one hold of a key ends just as another begins, the key is
    // let go first and ends up down.
    for (size_t i = 0; i < releases_.size();) {
        // A release counted in frames ignores its time; the others compare seconds, with a little
        // slack for rounding.
        if (releases_[i].frame ? frame >= *releases_[i].frame : releases_[i].at <= now + 1e-9) {
            if (!releases_[i].key.empty()) host.input().SetKey(releases_[i].key, false);
            for (auto& [a, v] : releases_[i].axes) host.input().SetAxis(a, 0);
            // Erasing moves the next release into this position, so the index advances only in the
            // other branch.
            releases_.erase(releases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Steps that are due in the same call run in file order, whatever their times were.
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (done_[i]) continue;
        const ScriptStep& s = steps_[i];
        double due;
        // A frame-timed step is turned into a time that the test below accepts (now) or refuses
        // (now + 1). A "when" step without a match has no due time and is passed over.
        if (s.frame) due = frame >= *s.frame ? now : now + 1;
        else if (s.at) due = *s.at;
        else if (matched_[i]) due = *matched_[i] + s.after;
        else continue;
        if (due > now + 1e-9) continue;
        // Marked done whatever comes of it: a step whose target is missing is warned about once
        // and not tried again.
        done_[i] = true;
        Run(host, s);
    }
}

// Carries out one step. The onStep listener hears of it before it touches the input, and the trace
// gets its line before the effect. A target that can't be found gives a warning, and the run goes
// on.
void Script::Run(Host& host, const ScriptStep& s) {
    World& w = host.world();
    // Indexed by the action's number, so the order has to follow the enumerators of
    // ScriptStep::Action.
    static const char* names[] = {"key", "hold", "axis", "click", "pointer", "touch", "call", "send", "quit", "screen"};
    if (onStep) onStep(s);
    ojson note = {{"step", s.index}, {"do", names[int(s.action)]}};
    if (!s.path.empty()) note["target"] = s.path;
    if (!s.op.empty()) note["op"] = s.op;
    host.trace().Write("script", note);
    const double now = w.time().realtime;
    switch (s.action) {
        case ScriptStep::Action::Key:
            host.input().SetKey(s.key, true);
            host.input().SetKey(s.key, false);  // a tap: down next frame, up the one after
            break;
        case ScriptStep::Action::Hold:
            host.input().SetKey(s.key, true);
            // The key stays down until Apply finds this entry due. The time is stored even for a
            // hold counted in frames, where the frame decides.
            releases_.push_back({now + s.duration, ReleaseFrame(w, s), s.key, {}});
            break;
        case ScriptStep::Action::Axis:
            for (auto& [a, v] : s.axes) host.input().SetAxis(a, v);
            // Without a positive "for" or "frames" nothing is queued, and the script leaves the
            // axis at its value until a later step or release changes it.
            if (s.duration > 0 || (s.frames && *s.frames > 0))
                releases_.push_back({now + s.duration, ReleaseFrame(w, s), "", s.axes});
            break;
        case ScriptStep::Action::Click: {
            Entity* e = w.Find(s.path);
            if (!e) {
                log::Warning("script step {}: no active entity \"{}\" to click", s.index, s.path);
                break;
            }
            // The entity is asked first, then its components in order, and the first that accepts
            // the click ends the search.
            if (!w.CallOperation(e, "Click") ) {
                bool clicked = false;
                for (auto& c : e->components())
                    if (w.CallOperation(c.get(), "Click")) {
                        clicked = true;
                        break;
                    }
                if (!clicked) log::Warning("script step {}: \"{}\" has no button to click", s.index, s.path);
            }
            break;
        }
        case ScriptStep::Action::Pointer:
            // The position is set before the button, so a press or release belongs to the new
            // place and not to the previous one.
            host.input().SetPointer({s.x, s.y});
            if (s.pointerPhase == "down") host.input().SetPointerButton(s.button, true);
            if (s.pointerPhase == "up") host.input().SetPointerButton(s.button, false);
            break;
        case ScriptStep::Action::Screen: host.input().SetScreenSize({s.x, s.y}); break;
        case ScriptStep::Action::Touch: RunTouch(host, s); break;
        case ScriptStep::Action::Call: {
            Entity* e = w.Find(s.path);
            if (!e) {
                log::Warning("script step {}: no active entity \"{}\"", s.index, s.path);
                break;
            }
            const Arg arg = ArgOfJson(s.arg);
            bool called = w.CallOperation(e, Name::Of(s.op), arg);
            for (size_t i = 0; !called && i < e->components().size(); ++i)
                called = w.CallOperation(e->components()[i].get(), Name::Of(s.op), arg);
            if (!called) log::Warning("script step {}: \"{}\" has no operation \"{}\"", s.index, s.path, s.op);
            break;
        }
        case ScriptStep::Action::Send: {
            std::vector<Entity*> targets;
            if (s.path.rfind("tag:", 0) == 0) {
                w.FindAllWithTag(Name::Of(s.path.substr(4)), targets);
            } else if (s.path.rfind("type:", 0) == 0) {
                const TypeInfo* t = Types().Find(s.path.substr(5));
                // Collects active, living entities with a living component of this type or one
                // derived from it. The break keeps an entity with two such components from getting
                // the message twice.
                for (Entity* e : w.entities())
                    if (e->IsAlive() && e->activeInHierarchy())
                        for (auto& c : e->components())
                            if (t && c->IsAlive() && c->Type().IsA(*t)) {
                                targets.push_back(e);
                                break;
                            }
            } else if (Entity* e = w.Find(s.path)) {
                targets.push_back(e);
            }
            if (targets.empty()) log::Warning("script step {}: no live entity matches \"{}\"", s.index, s.path);
            const Arg arg = s.argKind == "int" ? Arg(s.arg.get<int32_t>()) : Arg(s.arg.get<float>());
            // A message may destroy an entity later in the list, so the targets are held as Refs
            // and each is tested just before its own turn.
            std::vector<Ref<Entity>> refs(targets.begin(), targets.end());
            for (auto& r : refs)
                if (r) w.SendMessage(r.get(), Name::Of(s.op), arg);
            break;
        }
        // Only raises a flag: other steps due in the same Apply still run, and RunHeadless then
        // stops before the next frame.
        case ScriptStep::Action::Quit: quit_ = true; break;
    }
}

void Script::RunTouch(Host& host, const ScriptStep& s) {
    // The input ages what it was given once a frame (began and moved become stationary, ended
    // goes); the copy here follows, so each step hands over every finger still down.
    const uint64_t frame = host.world().time().frameCount;
    // Done once per frame count, on the first touch step. A finger put down in frame 5 and moved
    // in frame 6 becomes stationary here and then moved below.
    if (frame != touchFrame_) {
        std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
        for (Touch& t : touches_) t.phase = Touch::Phase::Stationary;
        touchFrame_ = frame;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == s.touchId; });
    if (s.pointerPhase == "down") {
        // Inserting can reallocate the list, so the iterator is taken anew from insert. A "down"
        // for a finger that is already down reuses its entry and begins it again.
        if (it == touches_.end()) it = touches_.insert(touches_.end(), Touch{s.touchId, {s.x, s.y}});
        it->position = {s.x, s.y};
        it->phase = Touch::Phase::Began;
    } else if (it == touches_.end() || it->phase == Touch::Phase::Ended) {
        log::Warning("script step {}: finger {} is not down", s.index, s.touchId);
        return;
    } else {
        // A lifted finger stays in the list as ended, so that the input is handed the end; the
        // ageing above drops it in a later frame.
        it->position = {s.x, s.y};
        // A finger that went down since the last frame still reads as begun once.
        if (it->phase != Touch::Phase::Began || s.pointerPhase == "up")
            it->phase = s.pointerPhase == "up" ? Touch::Phase::Ended : Touch::Phase::Moved;
    }
    host.input().SetTouches(touches_);
}

}  // namespace ih

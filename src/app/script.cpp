#include "app/script.h"

#include <set>

#include "app/host.h"
#include "engine/core/content.h"
#include "engine/core/log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// Entity paths that scenes and templates define, with the component types on each.
struct ContentIndex {
    std::map<std::string, std::vector<const TypeInfo*>> paths;

    void AddEntity(const json& e, const std::string& prefix) {
        if (!e.is_object()) return;
        const std::string name = e.value("name", std::string("Entity"));
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        auto& types = paths[path];
        if (e.contains("components") && e["components"].is_array())
            for (auto& c : e["components"])
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    if (const TypeInfo* t = Types().Find(c["type"].get<std::string>())) types.push_back(t);
        types.push_back(&Entity::StaticType());
        if (e.contains("children") && e["children"].is_array())
            for (auto& ch : e["children"]) AddEntity(ch, path);
    }
    void AddFile(const fs::path& f) {
        std::vector<std::string> ignore;
        json doc = ReadJsonFile(f, ignore, f.string());
        if (doc.is_object() && doc.contains("entities") && doc["entities"].is_array())
            for (auto& e : doc["entities"]) AddEntity(e, "");
    }
    bool HasOp(const std::string& path, const std::string& op, ArgKind kind) const {
        auto it = paths.find(path);
        if (it == paths.end()) return false;
        for (const TypeInfo* t : it->second)
            if (t->FindOp(HashName(op), kind)) return true;
        return false;
    }
};

ArgKind KindOfJson(const json& a) {
    if (a.is_null()) return ArgKind::None;
    if (a.is_boolean()) return ArgKind::Bool;
    if (a.is_number_integer()) return ArgKind::Int;
    if (a.is_number()) return ArgKind::Float;
    if (a.is_string()) return ArgKind::String;
    return ArgKind::Object;
}

Arg ArgOfJson(const json& a) {
    switch (KindOfJson(a)) {
        case ArgKind::Bool: return Arg(a.get<bool>());
        case ArgKind::Int: return Arg(a.get<int32_t>());
        case ArgKind::Float: return Arg(a.get<float>());
        case ArgKind::String: return Arg(a.get<std::string>());
        default: return Arg();
    }
}

bool Matches(const json& pattern, const ojson& line) {
    for (auto it = pattern.begin(); it != pattern.end(); ++it) {
        if (!line.contains(it.key())) return false;
        if (json::parse(line[it.key()].dump()) != it.value()) return false;
    }
    return true;
}

}  // namespace

std::optional<Script> Script::Load(const fs::path& file, const ContentLibrary& lib, const BuildList& build,
                                   std::vector<std::string>& errors) {
    json doc = ReadJsonFile(file, errors, file.string());
    if (doc.is_null()) return std::nullopt;
    return Parse(doc, file.string(), &lib, &build, errors);
}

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
    static const std::set<std::string> known = {"at", "when", "after", "for", "key", "hold", "axis", "click",
                                                "pointer", "call", "send", "quit", "note"};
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
        } else {
            fail("a step needs \"at\" or \"when\"");
        }
        if (j.contains("for")) {
            if (!j["for"].is_number() || j["for"].get<double>() < 0) fail("\"for\" must be seconds >= 0");
            else s.duration = j["for"].get<double>();
        }
        int actions = 0;
        for (const char* a : {"key", "hold", "axis", "click", "pointer", "call", "send", "quit"}) actions += j.contains(a);
        if (actions != 1) {
            fail("a step does exactly one of key, hold, axis, click, pointer, call, send, quit");
            continue;
        }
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
            if (!j.contains("for")) fail("\"hold\" needs \"for\"");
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
            if (lib && !s.path.empty() && !index.HasOp(s.path, "Click", ArgKind::None))
                fail("no button \"" + s.path + "\" in any scene or template of the content");
        } else if (j.contains("pointer")) {
            s.action = ScriptStep::Action::Pointer;
            const json& p = j["pointer"];
            bool ok = p.is_object() && p.size() == 1;
            if (ok) {
                s.pointerPhase = p.begin().key();
                const json& xy = p.begin().value();
                ok = (s.pointerPhase == "down" || s.pointerPhase == "move" || s.pointerPhase == "up") &&
                     xy.is_array() && xy.size() == 2 && xy[0].is_number() && xy[1].is_number();
                if (ok) s.x = xy[0].get<float>(), s.y = xy[1].get<float>();
            }
            if (!ok) fail("\"pointer\" must be {\"down\"|\"move\"|\"up\": [x, y]}");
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
                if (lib && !index.paths.count(s.path))
                    fail("no entity \"" + s.path + "\" in any scene or template of the content");
                else if (lib && !index.HasOp(s.path, s.op, KindOfJson(s.arg)))
                    fail("no operation \"" + s.op + "\" taking " + ArgKindName(KindOfJson(s.arg)) + " on \"" +
                         s.path + "\"");
            }
        } else if (j.contains("send")) {
            s.action = ScriptStep::Action::Send;
            const json& m = j["send"];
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
                if (hasFloat && !s.arg.is_number()) fail("\"float\" must be a number");
                if (s.path.rfind("type:", 0) == 0 && !Types().Find(s.path.substr(5)))
                    fail("no component type \"" + s.path.substr(5) + "\"");
            }
        } else {
            s.action = ScriptStep::Action::Quit;
        }
        script.steps_.push_back(std::move(s));
    }
    if (errors.size() != before) return std::nullopt;
    script.matched_.assign(script.steps_.size(), std::nullopt);
    script.done_.assign(script.steps_.size(), false);
    return script;
}

void Script::Attach(Host& host) {
    auto previous = host.trace().onLine;
    host.trace().onLine = [this, previous](const ojson& line) {
        if (previous) previous(line);
        for (size_t i = 0; i < steps_.size(); ++i)
            if (!matched_[i] && !steps_[i].when.is_null() && Matches(steps_[i].when, line))
                matched_[i] = line["rt"].get<double>();
    };
}

bool Script::finished() const {
    for (bool d : done_)
        if (!d) return false;
    return releases_.empty();
}

void Script::Apply(Host& host) {
    const double now = host.world().time().realtime;
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].at <= now + 1e-9) {
            if (!releases_[i].key.empty()) host.input().SetKey(releases_[i].key, false);
            for (auto& [a, v] : releases_[i].axes) host.input().SetAxis(a, 0);
            releases_.erase(releases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (done_[i]) continue;
        const ScriptStep& s = steps_[i];
        double due;
        if (s.at) due = *s.at;
        else if (matched_[i]) due = *matched_[i] + s.after;
        else continue;
        if (due > now + 1e-9) continue;
        done_[i] = true;
        Run(host, s);
    }
}

void Script::Run(Host& host, const ScriptStep& s) {
    World& w = host.world();
    static const char* names[] = {"key", "hold", "axis", "click", "pointer", "call", "send", "quit"};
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
            releases_.push_back({now + s.duration, s.key, {}});
            break;
        case ScriptStep::Action::Axis:
            for (auto& [a, v] : s.axes) host.input().SetAxis(a, v);
            if (s.duration > 0) releases_.push_back({now + s.duration, "", s.axes});
            break;
        case ScriptStep::Action::Click: {
            Entity* e = w.Find(s.path);
            if (!e) {
                log::Warning("script step {}: no active entity \"{}\" to click", s.index, s.path);
                break;
            }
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
            host.input().SetPointer({s.x, s.y});
            if (s.pointerPhase == "down") host.input().SetPointerButton(0, true);
            if (s.pointerPhase == "up") host.input().SetPointerButton(0, false);
            break;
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
            std::vector<Ref<Entity>> refs(targets.begin(), targets.end());
            for (auto& r : refs)
                if (r) w.SendMessage(r.get(), Name::Of(s.op), arg);
            break;
        }
        case ScriptStep::Action::Quit: quit_ = true; break;
    }
}

}  // namespace ih

/*
 * Runs an EventList and moves its entries between JSON, memory and copies. Loading resolves the
 * target id, then BindEntry picks an operation and either converts the constant to that
 * operation's argument kind or marks the entry dynamic. Invoke depends on this: it compares kinds
 * and calls, with no conversion at run time. Copying sends the object pointers held by entries
 * through the CopyContext.
 */
#include "engine/core/events.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

// Passes a default Arg, so a dynamic entry fails the kind check below and is logged and skipped.
void EventList::Invoke() const { Invoke(Arg()); }

void EventList::Invoke(const Arg& value) const {
    if (!entries.empty()) {
        // An operation may change this list while it runs; walking a copy keeps the loop valid,
        // and such changes show from the next Invoke.
        auto snapshot = entries;
        for (const EventEntry& e : snapshot) {
            Object* t = e.target.get();
            if (!t || !e.op) continue;
            const Arg& a = e.dynamic ? value : e.arg;
            // Kinds must match exactly: an Int value does not reach a Float operation. A mismatch
            // skips this entry, and those after it still run.
            if (a.kind() != e.op->arg) {
                log::Warning("event entry {}.{} needs a {} value; this event has none", DescribeObject(t),
                             e.op->name, ArgKindName(e.op->arg));
                continue;
            }
            e.op->Call(t, a);
        }
    }
    // Stands outside the check on entries, so a list with listeners alone still calls them.
    listeners.Invoke();
}

// Finds the operation on the object or, for an entity, on the entity itself or its first
// component that has it. Converts the constant to the operation's argument kind.
static bool BindEntry(Object* target, const std::string& opName, const json* arg, EventEntry& out,
                      LoadContext& ctx) {
    const uint32_t id = HashName(opName);
    // Order decides: the target itself is tried first, then its components in their stored order.
    std::vector<Object*> candidates{target};
    if (auto* e = dynamic_cast<Entity*>(target))
        for (auto& c : e->components()) candidates.push_back(c.get());
    for (Object* o : candidates) {
        const TypeInfo& t = o->Type();
        for (const Operation& op : t.ops) {
            if (op.id != id) continue;
            Arg a;
            bool ok = true;
            if (!arg || arg->is_null()) {
                // With overloads taking Int and nothing, a missing constant passes over the Int
                // one and binds the other. An operation taking an Object is not bound to the
                // event's value.
                ok = op.arg == ArgKind::None;
                // Without a constant an operation taking a value is bound to the event's own
                // value, unless an overload without argument exists.
                if (!ok && op.arg != ArgKind::Object && !t.FindOp(id, ArgKind::None)) {
                    out.target = o;
                    out.op = &op;
                    out.dynamic = true;
                    return true;
                }
            } else {
                switch (op.arg) {
                    case ArgKind::None: ok = false; break;
                    case ArgKind::Bool: ok = arg->is_boolean(); if (ok) a = arg->get<bool>(); break;
                    case ArgKind::Int: {
                        int32_t v = 0;
                        // The first overload that can hold the constant wins: 2.5 fails here and
                        // may still bind a later Float overload, while 2 fits either.
                        ok = JsonInt32(*arg, v);
                        if (ok) a = v;
                        break;
                    }
                    case ArgKind::Float: {
                        float v = 0;
                        ok = JsonFloat(*arg, v);
                        if (ok) a = v;
                        break;
                    }
                    case ArgKind::String: ok = arg->is_string(); if (ok) a = arg->get<std::string>(); break;
                    case ArgKind::Object:
                        if (arg->is_string()) {
                            Object* x = ctx.ResolveObject(arg->get<std::string>(), Object::StaticType());
                            ok = x != nullptr;
                            a = Arg(x);
                        } else {
                            ok = false;
                        }
                        break;
                }
            }
            // A constant that does not convert is no error yet; a later overload or component may
            // accept it.
            if (!ok) continue;
            out.target = o;
            out.op = &op;
            out.arg = std::move(a);
            return true;
        }
    }
    return false;
}

void Codec<EventList>::Load(EventList& m, const json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        Expect(ctx, "array of event entries", j);
        return;
    }
    // Only an array replaces the old entries, and code-bound listeners stay as they are.
    m.entries.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope p(ctx, std::to_string(i));
        const json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("op") ||
            !e["op"].is_string()) {
            Expect(ctx, "{\"target\": id, \"op\": name}", e);
            continue;
        }
        // An unknown key is reported, but the entry is still bound.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "op" && it.key() != "arg")
                ctx.Error("unknown key \"" + it.key() + "\" in an event entry");
        Object* target = ctx.ResolveObject(e["target"].get<std::string>(), Object::StaticType());
        if (!target) continue;
        EventEntry entry;
        const std::string op = e["op"].get<std::string>();
        const json* arg = e.contains("arg") ? &e["arg"] : nullptr;
        if (!BindEntry(target, op, arg, entry, ctx)) {
            ctx.Error("no operation \"" + op + "\"" +
                      (arg ? " taking " + std::string(arg->type_name()) : std::string(" without argument")) +
                      " on " + DescribeObject(target));
            continue;
        }
        m.entries.push_back(std::move(entry));
    }
}

void Codec<EventList>::Copy(EventList& d, const EventList& s, CopyContext& ctx) {
    d.entries = s.entries;
    for (EventEntry& e : d.entries) {
        // The plain assignment above left pointers to the source's objects, so the target and an
        // Object argument are both remapped. Listeners are not copied.
        e.target = ctx.Remap(e.target.get());
        if (auto* r = std::get_if<Ref<Object>>(&e.arg.v)) *r = ctx.Remap(r->get());
    }
}

void Codec<EventList>::Save(const EventList& m, json& j) {
    j = json::array();
    for (auto& e : m.entries) j.push_back({{"target", DescribeObject(e.target.get())}, {"op", e.op ? e.op->name : ""}});
}

}  // namespace ih

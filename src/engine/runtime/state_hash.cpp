/*
 * Feeds the living part of a world into a running 64-bit hash and can write the result to the
 * trace. HashWorldState visits entities and their components in stored order, and that order is
 * part of the result. Which fields and probes count for a component type is worked out once by
 * WalkOf and cached, and AddStateProbe drops that cache.
 */
#include "engine/runtime/state_hash.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

// Each byte is mixed in by xor before the multiply, so both the bytes and their order shape the
// result.
void StateHasher::Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h_ ^= b[i];
        h_ *= 1099511628211ull;
    }
}

void StateHasher::Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    U64(bits);
}

void StateHasher::Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    U64(bits);
}

// The length goes in first so that neighbouring strings cannot run together: "ab" then "c" hashes
// differently from "a" then "bc".
void StateHasher::String(std::string_view s) {
    U64(s.size());
    Bytes(s.data(), s.size());
}

void StateHasher::Json(const nlohmann::json& j) {
    // The type tag keeps equal-looking values apart, and it is all that a null adds. A 5 held as
    // signed and a 5 held as unsigned therefore hash differently.
    U64(uint64_t(j.type()));
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: Bool(j.get<bool>()); break;
        case nlohmann::json::value_t::number_integer: U64(uint64_t(j.get<int64_t>())); break;
        case nlohmann::json::value_t::number_unsigned: U64(j.get<uint64_t>()); break;
        // A float field saves as the double of the same value: its bits stand for the float's.
        case nlohmann::json::value_t::number_float: Double(j.get<double>()); break;
        case nlohmann::json::value_t::string: String(j.get_ref<const std::string&>()); break;
        case nlohmann::json::value_t::array:
            U64(j.size());
            for (auto& e : j) Json(e);
            break;
        case nlohmann::json::value_t::object:
            U64(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) {
                String(it.key());
                Json(it.value());
            }
            break;
        default: break;
    }
}

namespace {

// The cached plan for one component type. It points at the Field entries of the TypeInfo, so those
// must stay where they are while the plan is in use.
struct TypeWalk {
    std::vector<const Field*> health;   // hashed whole
    std::vector<const Field*> records;  // searched for health values inside
    std::vector<StateProbe> probes;
};

std::vector<std::pair<const TypeInfo*, StateProbe>>& Probes() {
    static std::vector<std::pair<const TypeInfo*, StateProbe>> p;
    return p;
}

std::unordered_map<const TypeInfo*, TypeWalk>& Walks() {
    static std::unordered_map<const TypeInfo*, TypeWalk> w;
    return w;
}

// "health", "currentHealth", "maxHealth", "currentHealh".
bool HealthName(std::string n) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The short stem accepts more than health totals: "HealRate" becomes "healrate" and matches
    // too.
    return n.find("heal") != std::string::npos;
}

bool IsRecord(const Field& f) { return f.kind == "object"; }

// The kind is checked as well as the name, so a text field with a matching name is left out.
bool LooksLikeHealth(const Field& f) {
    return HealthName(f.name) && (f.kind == "number" || f.kind == "integer" || IsRecord(f));
}

// The health values inside a saved record, at any depth, by name.
void HashHealthIn(const nlohmann::json& record, StateHasher& h) {
    for (auto it = record.begin(); it != record.end(); ++it) {
        // A matching object is hashed whole and not searched again. Arrays under other names are
        // not entered.
        if (HealthName(it.key()) && (it.value().is_number() || it.value().is_object())) {
            h.String(it.key());
            h.Json(it.value());
        } else if (it.value().is_object()) {
            HashHealthIn(it.value(), h);
        }
    }
}

// Builds the plan on the first request for a type. The returned reference survives later
// insertions into the map, but not AddStateProbe, so a probe must not register another one.
const TypeWalk& WalkOf(const TypeInfo& t) {
    auto [it, added] = Walks().try_emplace(&t);
    if (added) {
        for (const Field& f : t.fields)
            if (LooksLikeHealth(f)) it->second.health.push_back(&f);
            else if (IsRecord(f)) it->second.records.push_back(&f);
        // A component gets the probes of its own type and of its base types, in the order they
        // were registered.
        for (auto& [type, probe] : Probes())
            if (t.IsA(*type)) it->second.probes.push_back(probe);
    }
    return it->second;
}

}  // namespace

void AddStateProbe(const TypeInfo& type, StateProbe probe) {
    auto& p = Probes();
    auto it = std::find_if(p.begin(), p.end(), [&](auto& e) { return e.first == &type; });
    if (it != p.end()) it->second = probe;
    else p.emplace_back(&type, probe);
    // Cached plans hold copies of the probe pointers, so they must be rebuilt to see the new one.
    Walks().clear();
}

uint64_t HashWorldState(const World& w) {
    StateHasher h;
    for (const Entity* e : w.entities()) {
        if (!e->IsAlive()) continue;
        h.String(e->name());
        h.Bool(e->activeSelf());
        h.Bool(e->activeInHierarchy());
        h.Vec(e->localPosition());
        h.Rotation(e->localRotation());
        h.Vec(e->localScale());
        for (auto& c : e->components()) {
            if (!c->IsAlive()) continue;
            const TypeInfo& t = c->Type();
            h.String(t.name);
            h.Bool(c->enabled());
            const TypeWalk& walk = WalkOf(t);
            for (const Field* f : walk.health) {
                nlohmann::json v;
                // The field is hashed in its saved JSON form, so a change that saving does not
                // show leaves the hash alone.
                f->save(static_cast<const Object*>(c.get()), f->storage, v);
                h.Json(v);
            }
            for (const Field* f : walk.records) {
                nlohmann::json v;
                f->save(static_cast<const Object*>(c.get()), f->storage, v);
                HashHealthIn(v, h);
            }
            for (StateProbe p : walk.probes) p(*c, h);
        }
    }
    return h.value();
}

std::string HashHex(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the right, one hex digit per four bits, and keeps leading zeros: 255 gives
    // fourteen zeros and then "ff".
    for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
    return s;
}

void StateHashWriter::OnFrameEnd() {
    World& w = world();
    // The constructor keeps every_ at 1 or more, so the remainder is defined. With 60, frames 60,
    // 120 and 180 are written.
    if (w.time().frameCount % uint64_t(every_) != 0) return;
    TraceEvent(w, "state.hash", {{"hash", HashHex(HashWorldState(w))}});
}

}  // namespace ih

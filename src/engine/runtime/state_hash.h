#pragma once
// A fingerprint of the world's state, to tell whether two runs (two builds, a recorded
// session and its replay) reached the same place: FNV-1a 64 over the exact bits of every
// value, walking entities in creation order. Per entity: its name, own active flag, active
// in hierarchy, local position, rotation and scale; per component: its type, enabled flag,
// every reflected number field (or record of them) whose name reads like a health value, and
// whatever a state probe registered for its type adds (a body's velocity, an agent's target,
// a health value that reflection does not list).
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace ih {

class Component;
class World;
struct TypeInfo;

class StateHasher {
public:
    void Bytes(const void* p, size_t n);
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void Bool(bool b) { U64(b ? 1 : 0); }
    void Float(float f);  // the bit pattern: -0 and 0 differ, so do NaN payloads
    void Double(double d);
    void Vec(const Vec3& v) { Float(v.x), Float(v.y), Float(v.z); }
    void Rotation(const Quat& q) { Float(q.x), Float(q.y), Float(q.z), Float(q.w); }
    void String(std::string_view s);
    void Json(const nlohmann::json& j);  // numbers keep their exact value, objects by key
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// Adds what a component of `type` (or a type derived from it) holds beyond its reflected
// fields. Registered once per run set-up; a second probe for the same type replaces the first.
using StateProbe = void (*)(const Component& c, StateHasher& h);
void AddStateProbe(const TypeInfo& type, StateProbe probe);

uint64_t HashWorldState(const World& w);
std::string HashHex(uint64_t h);  // 16 lower-case hex digits

// Writes "state.hash" to the trace at the end of every `every`-th frame, after the frame's
// destruction and scene load.
class StateHashWriter : public System {
public:
    explicit StateHashWriter(long every) : every_(every > 0 ? every : 1) {}
    void OnFrameEnd() override;

private:
    long every_;
};

}  // namespace ih

#pragma once
// Reflection: one description per type. A TypeInfo lists a type's scene-set fields, its
// operations callable by name (delayed and repeating calls, UI and event bindings, scripted
// calls) and, with them, the named messages it receives: a message is delivered to the
// operation of that name whose argument kind matches exactly.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/arg.h"
#include "engine/core/name.h"

namespace ih {

class LoadContext;
class CopyContext;

struct Operation {
    std::string name;
    uint32_t id = 0;
    ArgKind arg = ArgKind::None;
    void (*call)(Object*, const unsigned char* storage, const Arg&) = nullptr;
    alignas(8) unsigned char storage[16] = {};

    void Call(Object* o, const Arg& a) const { call(o, storage, a); }
};

struct Field {
    std::string name;
    std::string kind;  // what a content file must hold, for messages ("number", "entity id", …)
    // Read from JSON into the object; problems go to the context with the JSON path.
    void (*load)(void* obj, const unsigned char* storage, const nlohmann::json&, LoadContext&) = nullptr;
    // Copy from one object to another of the same type, re-pointing references by the context.
    void (*copy)(void* dst, const void* src, const unsigned char* storage, CopyContext&) = nullptr;
    // The current value as JSON, for debug dumps.
    void (*save)(const void* obj, const unsigned char* storage, nlohmann::json&) = nullptr;
    alignas(8) unsigned char storage[16] = {};
};

enum class TypeKind : uint8_t { Object, Component, Asset, Record };

struct TypeInfo {
    std::string name;      // "LocalGameManager"
    std::string fullName;  // namespace-qualified: "ironhawk::LocalGameManager"
    TypeKind kind = TypeKind::Object;
    const TypeInfo* base = nullptr;
    Object* (*create)() = nullptr;  // null for abstract types and records
    std::vector<Field> fields;      // own and inherited, base first
    std::vector<Operation> ops;     // own and inherited; a derived op hides a base one
    uint64_t messageMask = 0;       // bit (id & 63) set for every op: cheap miss on delivery
    // Lifecycle hooks this type overrides, so the frame only walks those that have work.
    bool hasFrame = false, hasPhysicsStep = false, hasIK = false;
    bool described = false;
    // Checks of the loaded values that no single field can make (counts that must agree,
    // names from a fixed set); run by the loader once every field of the file is read, with
    // the object's path. Inherited; a derived type's check replaces its base's.
    std::function<void(const Object&, LoadContext&)> check;

    bool IsA(const TypeInfo& t) const {
        for (const TypeInfo* p = this; p; p = p->base)
            if (p == &t) return true;
        return false;
    }
    const Operation* FindOp(uint32_t id, ArgKind arg) const {
        if (!(messageMask & (1ull << (id & 63)))) return nullptr;
        for (const Operation& op : ops)
            if (op.id == id && op.arg == arg) return &op;
        return nullptr;
    }
    // Any overload of that name; prefers the one taking `preferred`.
    const Operation* FindOpAnyArg(uint32_t id, ArgKind preferred = ArgKind::None) const;
    const Field* FindField(std::string_view n) const;
};

}  // namespace ih

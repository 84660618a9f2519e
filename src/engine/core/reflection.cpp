/*
 * Uses type descriptions to load, copy and save objects field by field, and keeps the table that
 * finds a description by short name. Each field carries its own functions plus the stored member
 * pointer they need, so the loops here never know a field's C++ type.
 */
#include "engine/core/reflection.h"

#include "engine/core/asset.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

TypeRegistry& Types() {
    static TypeRegistry r;
    return r;
}

bool TypeRegistry::Register(const TypeInfo& t) {
    auto [it, added] = byName_.try_emplace(t.name, &t);
    // The first description stays in the table; adding the same type again succeeds without
    // replacing it.
    if (added || it->second == &t || it->second->fullName == t.fullName) return true;
    log::Error("types: {} not registered: the short name \"{}\" is taken by {}", t.fullName,
               t.name, it->second->fullName);
    return false;
}

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

const Operation* TypeInfo::FindOpAnyArg(uint32_t id, ArgKind preferred) const {
    // An overload taking the preferred argument kind wins; otherwise the first operation with this
    // id is used, whatever it takes.
    if (const Operation* op = FindOp(id, preferred)) return op;
    for (const Operation& op : ops)
        if (op.id == id) return &op;
    return nullptr;
}

const Field* TypeInfo::FindField(std::string_view n) const {
    for (const Field& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// For a type derived from Object, obj must have been converted from an Object pointer, since the
// field functions cast it back to one. Fields absent from j are not touched.
void LoadFields(const TypeInfo& t, void* obj, const json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool skip = false;
        for (auto r : reserved) skip |= (it.key() == r);
        if (skip) continue;
        PathScope p(ctx, it.key());
        const Field* f = t.FindField(it.key());
        if (!f) {
            // An unknown key is reported and skipped, so the remaining keys still load.
            ctx.Error("unknown field \"" + it.key() + "\" of " + t.name);
            continue;
        }
        f->load(obj, f->storage, it.value(), ctx);
    }
}

void CopyFields(const TypeInfo& t, void* dst, const void* src, CopyContext& ctx) {
    // Both objects must be of type t, as the same member pointer is applied to each.
    for (const Field& f : t.fields) f.copy(dst, src, f.storage, ctx);
}

json SaveFields(const TypeInfo& t, const void* obj) {
    json j = json::object();
    // Indexing creates the key as null before the field's function fills it.
    for (const Field& f : t.fields) f.save(obj, f.storage, j[f.name]);
    return j;
}

std::string DescribeObject(const Object* o) {
    if (!o || !o->IsAlive()) return "null";
    if (auto* e = dynamic_cast<const Entity*>(o)) return e->Path();
    if (auto* a = dynamic_cast<const Asset*>(o)) return a->id();
    // A component reads as its entity's path, a colon and its type name, or the type name alone
    // without an entity.
    if (auto* c = dynamic_cast<const Component*>(o))
        return c->entity() ? c->entity()->Path() + ":" + c->Type().name : c->Type().name;
    return o->Type().name;
}

}  // namespace ih

#pragma once
// Describing a type once. Each reflected class declares IH_OBJECT(Class, Base) and a
//   static void Describe(TypeBuilder<Class>& t) { t.Field("speed", &Class::speed); t.Op("Fire", &Class::Fire); }
// and a module's register function calls Types().Add<Class>() for each of its types.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/enum_table.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_info.h"
#include "engine/core/type_name.h"

namespace ih {

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class M, class B>
    TypeBuilder& Field(std::string name, M B::*member) {
        static_assert(std::is_base_of_v<B, C>);
        ih::Field f;
        f.name = std::move(name);
        f.kind = Codec<M>::Kind();
        std::memcpy(f.storage, &member, sizeof member);
        f.load = [](void* o, const unsigned char* s, const nlohmann::json& j, LoadContext& ctx) {
            Codec<M>::Load(Member<M, B>(o, s), j, ctx);
        };
        f.copy = [](void* d, const void* src, const unsigned char* s, CopyContext& ctx) {
            Codec<M>::Copy(Member<M, B>(d, s), Member<M, B>(const_cast<void*>(src), s), ctx);
        };
        f.save = [](const void* o, const unsigned char* s, nlohmann::json& j) {
            Codec<M>::Save(Member<M, B>(const_cast<void*>(o), s), j);
        };
        for (auto& existing : t_.fields)
            if (existing.name == f.name) {
                existing = f;
                return *this;
            }
        t_.fields.push_back(std::move(f));
        return *this;
    }

    template <class B, class R, class... A>
    TypeBuilder& Op(std::string name, R (B::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        static_assert(std::is_base_of_v<B, C> && std::is_base_of_v<Object, B>);
        Operation op;
        op.id = HashName(name);
        op.name = std::move(name);
        if constexpr (sizeof...(A) == 1) op.arg = ArgKindOf<A...>();
        std::memcpy(op.storage, &fn, sizeof fn);
        op.call = [](Object* o, const unsigned char* s, const Arg& a) {
            R (B::*m)(A...);
            std::memcpy(&m, s, sizeof m);
            B* self = static_cast<B*>(o);
            if constexpr (sizeof...(A) == 0) (self->*m)();
            else (self->*m)(ArgAs<A>(a)...);
        };
        AddOp(std::move(op));
        return *this;
    }

    // A check of the loaded object (see TypeInfo::check); report with ctx.Error.
    TypeBuilder& Check(void (*fn)(const C&, LoadContext&)) {
        t_.check = [fn](const Object& o, LoadContext& ctx) { fn(static_cast<const C&>(o), ctx); };
        return *this;
    }

private:
    template <class M, class B>
    static M& Member(void* o, const unsigned char* s) {
        M B::*m;
        std::memcpy(&m, s, sizeof m);
        if constexpr (std::is_base_of_v<Object, B>) return static_cast<B*>(static_cast<Object*>(o))->*m;
        else return static_cast<B*>(o)->*m;
    }
    void AddOp(Operation op) {
        for (auto& existing : t_.ops)
            if (existing.id == op.id && existing.arg == op.arg) {
                existing = op;
                return;
            }
        t_.messageMask |= 1ull << (op.id & 63);
        t_.ops.push_back(std::move(op));
    }
    TypeInfo& t_;
};

// All described types by short name (content files name types by it) and full name. A short
// name names one type: a second type of the same short name is refused with an error (content
// would otherwise get one or the other without a word). Adding a type again is harmless.
class TypeRegistry {
public:
    template <class T>
    const TypeInfo& Add() {
        const TypeInfo& t = T::StaticType();
        Register(t);
        return t;
    }
    template <class E>
    void AddEnum(std::initializer_list<std::pair<const char*, E>> values) {
        auto& entries = EnumTable<E>::Entries();
        entries.clear();
        for (auto& [n, v] : values) entries.emplace_back(n, static_cast<int32_t>(v));
    }
    const TypeInfo* Find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    const std::unordered_map<std::string, const TypeInfo*>& All() const { return byName_; }

private:
    bool Register(const TypeInfo& t);  // false when its short name is taken by another type
    std::unordered_map<std::string, const TypeInfo*> byName_;
};

TypeRegistry& Types();

namespace detail {
// Notes which per-frame hooks a component type overrides (any type deriving from Component).
template <class T>
void NoteHooks(TypeInfo& t) {
    if constexpr (requires { typename T::ComponentBase; }) {
        using CB = typename T::ComponentBase;
        t.hasFrame = !std::is_same_v<decltype(&T::OnFrame), void (CB::*)()>;
        t.hasPhysicsStep = !std::is_same_v<decltype(&T::OnPhysicsStep), void (CB::*)()>;
        t.hasIK = !std::is_same_v<decltype(&T::OnIK), void (CB::*)()>;
    }
}

template <class T>
void DescribeInto(TypeInfo& t, TypeKind kind, const TypeInfo* base) {
    t.fullName = std::string(TypeNameOf<T>());
    t.name = std::string(ShortName(t.fullName));
    t.kind = kind;
    t.base = base;
    if (base) {
        t.fields = base->fields;
        t.ops = base->ops;
        t.messageMask = base->messageMask;
        t.check = base->check;
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  std::is_base_of_v<Object, T>)
        t.create = []() -> Object* { return new T(); };
    TypeBuilder<T> b(t);
    T::Describe(b);
    t.described = true;
}
}  // namespace detail

}  // namespace ih

// Inside a reflected class: its type description and base. Kind is deduced from the base.
#define IH_OBJECT(Class, Base)                                                        \
public:                                                                               \
    using Super = Base;                                                               \
    static const ::ih::TypeInfo& StaticType() {                                       \
        static ::ih::TypeInfo info = [] {                                             \
            ::ih::TypeInfo t;                                                         \
            const ::ih::TypeInfo& b = Base::StaticType();                             \
            ::ih::detail::DescribeInto<Class>(t, b.kind, &b);                         \
            ::ih::detail::NoteHooks<Class>(t);                                        \
            return t;                                                                 \
        }();                                                                          \
        return info;                                                                  \
    }                                                                                 \
    const ::ih::TypeInfo& Type() const override { return StaticType(); }             \
                                                                                      \
private:

// Inside a plain record (a nested struct of fields): its description.
#define IH_RECORD(Class)                                                              \
public:                                                                               \
    static const ::ih::TypeInfo& StaticType() {                                       \
        static ::ih::TypeInfo info = [] {                                             \
            ::ih::TypeInfo t;                                                         \
            ::ih::detail::DescribeInto<Class>(t, ::ih::TypeKind::Record, nullptr);   \
            return t;                                                                 \
        }();                                                                          \
        return info;                                                                  \
    }

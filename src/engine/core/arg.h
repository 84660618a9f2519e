/*
 * Carries one typed constant from a caller who knows an operation by name to the function behind
 * it. ArgKindOf gives the kind a C++ parameter type needs, Arg::kind gives the kind actually held,
 * and ArgAs unpacks the value once the two agree.
 */
#pragma once
// The argument of an operation called by name: none, or one constant of a few kinds. Named
// messages carry one too; a 32-bit int and a 32-bit float are different kinds.
#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/object.h"

namespace ih {

// The order must match the variant's alternatives in Arg, because kind() casts the index: a float
// sits at index 3, and Float is 3.
enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

const char* ArgKindName(ArgKind k);

struct Arg {
    std::variant<std::monostate, bool, int32_t, float, std::string, Ref<Object>> v;

    Arg() = default;
    Arg(bool b) : v(b) {}
    Arg(int32_t i) : v(i) {}
    Arg(float f) : v(f) {}
    Arg(std::string s) : v(std::move(s)) {}
    // Without this overload a string literal would convert to bool.
    Arg(const char* s) : v(std::string(s)) {}
    Arg(Object* o) : v(Ref<Object>(o)) {}
    ArgKind kind() const { return static_cast<ArgKind>(v.index()); }
};

// Enums travel as Int.
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int32_t>) return ArgKind::Int;
    else if constexpr (std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
        return ArgKind::Object;
    else
        static_assert(sizeof(D) == 0, "unsupported operation argument type");
}

// No conversion between kinds: a mismatch makes std::get throw. A string_view result points into
// the Arg and lives no longer than it.
template <class A>
std::remove_cvref_t<A> ArgAs(const Arg& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return std::get<bool>(a.v);
    else if constexpr (std::is_same_v<D, int32_t>) return std::get<int32_t>(a.v);
    else if constexpr (std::is_enum_v<D>) return static_cast<D>(std::get<int32_t>(a.v));
    else if constexpr (std::is_same_v<D, float>) return std::get<float>(a.v);
    else if constexpr (std::is_same_v<D, std::string>) return std::get<std::string>(a.v);
    else if constexpr (std::is_same_v<D, std::string_view>) return std::get<std::string>(a.v);
    else if constexpr (std::is_pointer_v<D>) {
        // Null when the object is not a D.
        return dynamic_cast<D>(std::get<Ref<Object>>(a.v).get());
    }
}

}  // namespace ih

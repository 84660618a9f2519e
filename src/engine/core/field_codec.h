/*
 * Converts fields between JSON and memory, with the Codec specialisation picked at compile time
 * from the member's type. Vectors call the codec of their element and records go through
 * LoadFields, CopyFields and SaveFields, so nested data is handled by recursion. A mismatch while
 * loading is reported to the LoadContext, and the scalar codecs then leave the field at its
 * earlier value. The CopyContext matters for object references; vectors and records pass it down
 * so that nested references reach it.
 */
#pragma once
// How each kind of field is read from JSON, copied and dumped. One Codec<M> per member type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content_context.h"
#include "engine/core/enum_table.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace ih {

using json = nlohmann::json;

// A readable name of an object for dumps and log lines: entity path, with the type for components.
std::string DescribeObject(const Object* o);

// Chosen only when no specialisation fits. The second parameter is the slot where the enum and
// record codecs place their enable_if condition.
template <class M, class = void>
struct Codec {
    // The condition depends on M, so it fails when the template is used with an unsupported type,
    // not when this header is merely included.
    static_assert(sizeof(M) == 0, "no codec for this field type");
};

inline std::string Found(const json& j) { return std::string(j.type_name()); }

// Names the JSON type found, not its value, so callers that want the value in the message build
// their own.
inline void Expect(LoadContext& ctx, const char* what, const json& j) {
    ctx.Error(std::string("expected ") + what + ", found " + Found(j));
}

// A JSON number as a 32-bit integer; false when it is not an integer or out of range (an
// unsigned 2^64-1 must not read as -1).
inline bool JsonInt32(const json& j, int32_t& out) {
    // Unsigned values are tested first because is_number_integer is true for them as well. A
    // number written as 1.0 is stored as floating point by the JSON library and is refused.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(INT32_MAX)) return false;
    } else if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
        return false;
    }
    out = j.get<int32_t>();
    return true;
}

// A JSON number as a finite float; false for anything a float cannot hold (1e39 would be
// infinity).
inline bool JsonFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, for which every ordered comparison is false, is refused
    // too. On failure out is left untouched, which the float codec relies on to keep the old
    // value.
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max()))) return false;
    out = float(d);
    return true;
}

template <>
struct Codec<bool> {
    static const char* Kind() { return "boolean"; }
    static void Load(bool& m, const json& j, LoadContext& ctx) {
        if (j.is_boolean()) m = j.get<bool>();
        else Expect(ctx, Kind(), j);
    }
    static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
    static void Save(const bool& m, json& j) { j = m; }
};

template <>
struct Codec<int32_t> {
    static const char* Kind() { return "integer"; }
    static void Load(int32_t& m, const json& j, LoadContext& ctx) {
        if (!JsonInt32(j, m)) Expect(ctx, "32-bit integer", j);
    }
    static void Copy(int32_t& d, const int32_t& s, CopyContext&) { d = s; }
    static void Save(const int32_t& m, json& j) { j = m; }
};

template <>
struct Codec<float> {
    static const char* Kind() { return "number"; }
    static void Load(float& m, const json& j, LoadContext& ctx) {
        if (JsonFloat(j, m)) return;
        // For a number that is out of range the type name alone would say "found number", so the
        // value itself is printed.
        if (j.is_number()) ctx.Error("expected finite number within float range, found " + j.dump());
        else Expect(ctx, "finite number", j);
    }
    static void Copy(float& d, const float& s, CopyContext&) { d = s; }
    static void Save(const float& m, json& j) { j = m; }
};

template <>
struct Codec<std::string> {
    static const char* Kind() { return "string"; }
    static void Load(std::string& m, const json& j, LoadContext& ctx) {
        if (j.is_string()) m = j.get<std::string>();
        else Expect(ctx, Kind(), j);
    }
    static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
    static void Save(const std::string& m, json& j) { j = m; }
};

// Fixed-size float arrays: vectors, colours, rotations (as Euler degrees).
template <int N>
inline bool LoadFloats(float* out, const json& j, LoadContext& ctx, const char* what) {
    // The length must be exactly N; a shorter array is not padded and a longer one is not cut.
    if (!j.is_array() || j.size() != N) {
        Expect(ctx, what, j);
        return false;
    }
    // A failure can leave out partly written: [1, 2, "x"] stores two floats before it stops.
    // Callers therefore load into a local array and assign the field only on true.
    for (int i = 0; i < N; ++i) {
        if (!JsonFloat(j[i], out[i])) {
            Expect(ctx, what, j);
            return false;
        }
    }
    return true;
}

template <>
struct Codec<Vec2> {
    static const char* Kind() { return "array of 2 numbers"; }
    static void Load(Vec2& m, const json& j, LoadContext& ctx) {
        float f[2];
        if (LoadFloats<2>(f, j, ctx, Kind())) m = {f[0], f[1]};
    }
    static void Copy(Vec2& d, const Vec2& s, CopyContext&) { d = s; }
    static void Save(const Vec2& m, json& j) { j = {m.x, m.y}; }
};

template <>
struct Codec<Vec3> {
    static const char* Kind() { return "array of 3 numbers"; }
    static void Load(Vec3& m, const json& j, LoadContext& ctx) {
        float f[3];
        if (LoadFloats<3>(f, j, ctx, Kind())) m = {f[0], f[1], f[2]};
    }
    static void Copy(Vec3& d, const Vec3& s, CopyContext&) { d = s; }
    static void Save(const Vec3& m, json& j) { j = {m.x, m.y, m.z}; }
};

template <>
struct Codec<Quat> {
    // The file holds angles while memory holds a quaternion. Saving converts back, so the angles
    // in a dump may differ from those loaded and still describe the same rotation.
    static const char* Kind() { return "Euler angles in degrees [x, y, z]"; }
    static void Load(Quat& m, const json& j, LoadContext& ctx) {
        float f[3];
        if (LoadFloats<3>(f, j, ctx, Kind())) m = EulerToQuat({f[0], f[1], f[2]});
    }
    static void Copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
    static void Save(const Quat& m, json& j) {
        Vec3 e = QuatToEuler(m);
        j = {e.x, e.y, e.z};
    }
};

template <>
struct Codec<Color> {
    static const char* Kind() { return "colour [r, g, b, a] in 0..1 or \"#RRGGBB[AA]\""; }
    static void Load(Color& m, const json& j, LoadContext& ctx) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            unsigned v = 0;
            // Length, the leading # and the digits are all checked first, so stoul cannot throw
            // and eight digits at most fit in 32 bits.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                v = std::stoul(s.substr(1), nullptr, 16);
                // Six digits are moved up to make room for a full alpha: #FF8000 becomes
                // 0xFF8000FF, which gives 1, 128/255 (about 0.502), 0 and 1.
                if (s.size() == 7) v = (v << 8) | 0xff;
                m = {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
                     (v & 255) / 255.0f};
            } else {
                Expect(ctx, Kind(), j);
            }
            return;
        }
        float f[4];
        // Three numbers get an alpha of 1. Anything else that is not a string goes to the
        // four-number branch, which also reports the error for wrong shapes.
        if (j.is_array() && j.size() == 3) {
            if (LoadFloats<3>(f, j, ctx, Kind())) m = {f[0], f[1], f[2], 1};
        } else if (LoadFloats<4>(f, j, ctx, Kind())) {
            m = {f[0], f[1], f[2], f[3]};
        }
    }
    static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
    static void Save(const Color& m, json& j) { j = {m.r, m.g, m.b, m.a}; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* Kind() { return "enumeration name"; }
    static void Load(E& m, const json& j, LoadContext& ctx) {
        const auto& entries = EnumTable<E>::Entries();
        if (j.is_string()) {
            // The comparison is exact, including case. Numbers are not accepted, even when they
            // match a registered value.
            for (auto& [n, v] : entries)
                if (n == j.get<std::string>()) {
                    m = static_cast<E>(v);
                    return;
                }
        }
        // Lists the registered names in the message, so that the content file can be corrected
        // from the log alone.
        std::string names;
        for (auto& [n, v] : entries) names += (names.empty() ? "" : ", ") + n;
        ctx.Error("expected one of " + names + ", found " +
                  (j.is_string() ? "\"" + j.get<std::string>() + "\"" : Found(j)));
    }
    static void Copy(E& d, const E& s, CopyContext&) { d = s; }
    static void Save(const E& m, json& j) {
        // A value without a registered name is written as its number, so the dump still shows it.
        const char* n = EnumTable<E>::NameOf(m);
        if (n) j = n;
        else j = static_cast<int32_t>(m);
    }
};

// References to entities, components and assets, by id; null or absent is an empty handle.
template <class T>
struct Codec<Ref<T>> {
    static const char* Kind() { return "id of an object or null"; }
    static void Load(Ref<T>& m, const json& j, LoadContext& ctx) {
        if (j.is_null()) {
            m = nullptr;
        } else if (j.is_string()) {
            Object* o = ctx.ResolveObject(j.get<std::string>(), T::StaticType());
            // The cast is unchecked: it relies on ResolveObject returning null or an object of the
            // type passed to it. A null result empties the handle.
            m = static_cast<T*>(o);
        } else {
            Expect(ctx, Kind(), j);
        }
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
        // The stored pointer is not copied directly; Remap decides which object the copy refers
        // to.
        d = static_cast<T*>(ctx.Remap(s.get()));
    }
    static void Save(const Ref<T>& m, json& j) { j = DescribeObject(m.get()); }
};

template <class T>
struct Codec<std::vector<T>> {
    // The text is built once and kept in a static, so the pointer returned by Kind stays valid.
    // For a vector of int32_t it reads "array of integer".
    static std::string& KindText() {
        static std::string k = std::string("array of ") + Codec<T>::Kind();
        return k;
    }
    static const char* Kind() { return KindText().c_str(); }
    static void Load(std::vector<T>& m, const json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            Expect(ctx, "array", j);
            return;
        }
        // Clearing before resizing gives every element its default value. An element that fails to
        // load keeps that default and the others keep their index: [1, "x", 3] loads as 1, 0, 3
        // with one error.
        m.clear();
        m.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope p(ctx, std::to_string(i));
            Codec<T>::Load(m[i], j[i], ctx);
        }
    }
    // Copies element by element through the codec, since a plain vector assignment would leave
    // references inside the elements without remapping.
    static void Copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(d[i], s[i], ctx);
    }
    static void Save(const std::vector<T>& m, json& j) {
        j = json::array();
        for (auto& e : m) {
            json x;
            Codec<T>::Save(e, x);
            j.push_back(std::move(x));
        }
    }
};

// Loads the fields of a described type from a JSON object; unknown keys are errors.
void LoadFields(const TypeInfo& t, void* obj, const json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved = {});
// Both pointers must address objects of the type that t describes; a void pointer gives no means
// to check it.
void CopyFields(const TypeInfo& t, void* dst, const void* src, CopyContext& ctx);
json SaveFields(const TypeInfo& t, const void* obj);

// Plain records: structs with IH_RECORD.
template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Object, R> &&
                                 requires { R::StaticType(); }>> {
    static const char* Kind() { return "object"; }
    static void Load(R& m, const json& j, LoadContext& ctx) {
        // A value that is not an object leaves the whole record unchanged.
        if (!j.is_object()) Expect(ctx, "object", j);
        else LoadFields(R::StaticType(), &m, j, ctx);
    }
    static void Copy(R& d, const R& s, CopyContext& ctx) { CopyFields(R::StaticType(), &d, &s, ctx); }
    static void Save(const R& m, json& j) { j = SaveFields(R::StaticType(), &m); }
};

}  // namespace ih

#pragma once
// Names hashed once: operations, messages, tags and events are looked up by a 32-bit FNV-1a
// hash, computed at compile time for literals and once at registration for everything else.
#include <cstdint>
#include <string_view>

namespace ih {

constexpr uint32_t HashName(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// A name with its hash. Literals hash at compile time; runtime strings use Name::Of.
struct Name {
    uint32_t id = 0;
    std::string_view text;

    constexpr Name() = default;
    template <size_t N>
    consteval Name(const char (&s)[N]) : id(HashName({s, N - 1})), text(s, N - 1) {}
    static constexpr Name Of(std::string_view s) {
        Name n;
        n.id = HashName(s);
        n.text = s;
        return n;
    }
    constexpr bool operator==(const Name& o) const { return id == o.id; }
};

}  // namespace ih

#pragma once
// The namespace-qualified name of a type, from the compiler.
#include <string_view>

namespace ih {

template <class T>
constexpr std::string_view TypeNameOf() {
    std::string_view p = __PRETTY_FUNCTION__;
    // "... TypeNameOf() [with T = ns::X; std::string_view = ...]" (gcc) or "[T = ns::X]" (clang)
    const auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}

constexpr std::string_view ShortName(std::string_view full) {
    const auto pos = full.rfind("::");
    return pos == std::string_view::npos ? full : full.substr(pos + 2);
}

}  // namespace ih

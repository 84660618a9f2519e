#pragma once
// Names of an enumeration's values, for content files and dumps. Filled once by registration.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ih {

template <class E>
struct EnumTable {
    static std::vector<std::pair<std::string, int32_t>>& Entries() {
        static std::vector<std::pair<std::string, int32_t>> entries;
        return entries;
    }
    static const char* NameOf(E e) {
        for (auto& [n, v] : Entries())
            if (v == static_cast<int32_t>(e)) return n.c_str();
        return nullptr;
    }
};

}  // namespace ih

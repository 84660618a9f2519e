#pragma once
// Layer names of the build (32 layers; 0 "Default", 2 "Ignore Raycast") and masks from them.
// An entity's layer is its colliders' layer; layers only filter queries.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/physics_types.h"

namespace ih {

struct LayerMask {
    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);  // "" for an unnamed or bad layer
    static bool SetLayerName(int layer, std::string_view name);
    // Bits of the named layers; an unknown name adds nothing and logs a warning.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static uint32_t GetMask(const std::vector<std::string>& names);

    static constexpr uint32_t kDefault = kDefaultQueryMask;  // every layer but "Ignore Raycast"
    static constexpr uint32_t kAll = kAllLayers;
};

}  // namespace ih

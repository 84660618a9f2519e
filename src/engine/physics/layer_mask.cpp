/*
 * Keeps one process-wide table of layer names and builds query masks by looking names up in it.
 * Renaming a layer affects later lookups only; masks already built keep their bits.
 */
#include "engine/physics/layer_mask.h"

#include <array>

#include "engine/core/log.h"

namespace ih {

namespace {
std::array<std::string, kLayerCount>& Names() {
    // Filled on first use, so other static initialisers can call in at any time.
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[kDefaultLayer] = "Default";
        n[kIgnoreRaycastLayer] = "Ignore Raycast";
        return n;
    }();
    return names;
}

template <class It>
uint32_t MaskOf(It begin, It end) {
    uint32_t mask = 0;
    for (It it = begin; it != end; ++it) {
        const int layer = LayerMask::NameToLayer(*it);
        if (layer < 0)
            log::Warning("layer mask: no layer named \"{}\"", std::string_view(*it));
        else
            mask |= 1u << layer;
    }
    return mask;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    // The lowest layer wins when two share a name.
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string kNone;
    return layer >= 0 && layer < kLayerCount ? Names()[layer] : kNone;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount) {
        log::Error("layer mask: layer {} out of 0..31", layer);
        return false;
    }
    // Assigns in place, so a reference from LayerToName shows the new name.
    Names()[layer] = std::string(name);
    return true;
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return MaskOf(names.begin(), names.end());
}

uint32_t LayerMask::GetMask(const std::vector<std::string>& names) {
    return MaskOf(names.begin(), names.end());
}

}  // namespace ih

#pragma once
// Layout of a saved navigation mesh (little-endian, as written by this build):
//   char magic[4] "IHNV" | u32 version | u64 checksum (FNV-1a of everything after it)
//   body: 7 f32 build settings | dtNavMeshParams (5 f32, 2 i32) | u32 tile count
//         per tile: i32 x | i32 y | u32 size | Detour tile data (size bytes)
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ih::navfile {

inline constexpr char kMagic[4] = {'I', 'H', 'N', 'V'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 16;  // magic, version, checksum

inline uint64_t Checksum(std::span<const uint8_t> bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// A 32-bit polygon reference packs a salt, a tile index and a polygon index; Detour gives the
// indices as many bits as the mesh's maxTiles and maxPolys need and the salt the rest, which
// must be at least 10 bits (past 32 in all, decoding a reference shifts out of range).
inline constexpr int kRefIndexBits = 22;
inline int IndexBits(uint32_t count) {
    return count <= 1 ? 0 : std::bit_width(count - 1);
}
inline bool FitsPolyRef(uint32_t maxTiles, uint32_t maxPolys) {
    return IndexBits(maxTiles) + IndexBits(maxPolys) <= kRefIndexBits;
}

}  // namespace ih::navfile

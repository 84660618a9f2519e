#pragma once
// The level-lock record of the save file, and its bytes: a CBOR map naming the record's type
// and its fields, {"type": "DataManager", "fields": {"totalLevels": n, "levelsUnlocked": m}},
// so a later build reads what an earlier one wrote by name, not by position.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ironhawk {

struct DataManager {
    int32_t totalLevels = 0;
    int32_t levelsUnlocked = 0;
    bool operator==(const DataManager&) const = default;
};

// A save file is a few dozen bytes; anything much larger is not one of ours.
inline constexpr size_t kMaxDataManagerBytes = 1024;

std::vector<uint8_t> WriteDataManager(const DataManager& record);

// The record, or an error saying why the bytes are not one: not CBOR (with the decoder's
// message), truncated, another type, a field missing, of the wrong kind or outside 32 bits, or
// a field this record does not have.
struct DataManagerRead {
    std::optional<DataManager> record;
    std::string error;
};
DataManagerRead ReadDataManager(std::span<const uint8_t> bytes);

}  // namespace ironhawk

/*
 * Converts the level record to CBOR and back through a JSON value. Writing is a direct mapping;
 * reading goes from the outside in, checking size, encoding, top-level keys, type name, field
 * names and finally each value. The first check that fails ends the read with a message from
 * Refuse, and a record is built only after both values have passed, so callers do not see a
 * half-read one.
 */
#include "shell/data_manager.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace ironhawk {

namespace {

using json = nlohmann::json;
constexpr const char* kType = "DataManager";
// The order counts: ReadDataManager fills `values` by this index and passes them to DataManager in
// its member order. The names must also match those in WriteDataManager.
constexpr const char* kFields[] = {"totalLevels", "levelsUnlocked"};

DataManagerRead Refuse(std::string why) {
    return {std::nullopt, "not a DataManager record: " + std::move(why)};
}

}  // namespace

std::vector<uint8_t> WriteDataManager(const DataManager& record) {
    // Each inner list starts with a string and has two elements, which makes the library build
    // objects instead of arrays.
    const json j = {
        {"type", kType},
        {"fields",
         {{"totalLevels", record.totalLevels}, {"levelsUnlocked", record.levelsUnlocked}}}};
    return json::to_cbor(j);
}

DataManagerRead ReadDataManager(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return Refuse("the file is empty");
    // Checked before decoding, so an oversized file costs no parsing: 1024 bytes pass, 1025 do
    // not.
    if (bytes.size() > kMaxDataManagerBytes)
        return Refuse(std::to_string(bytes.size()) + " bytes, more than a record's " +
                      std::to_string(kMaxDataManagerBytes));
    json j;
    try {
        // Strict: trailing bytes after the one record are an error too. Tags are refused.
        j = json::from_cbor(bytes.begin(), bytes.end(), true, true,
                            json::cbor_tag_handler_t::error);
    } catch (const json::exception& e) {
        return Refuse(e.what());
    }
    if (!j.is_object()) return Refuse(std::string("a CBOR ") + j.type_name() + ", not a map");
    for (const auto& [key, value] : j.items())
        if (key != "type" && key != "fields") return Refuse("unknown key \"" + key + "\"");
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return Refuse("no type name");
    if (*type != kType) return Refuse("a record of type \"" + type->get<std::string>() + "\"");
    const auto fields = j.find("fields");
    if (fields == j.end() || !fields->is_object()) return Refuse("no field map");
    for (const auto& [key, value] : fields->items())
        if (key != kFields[0] && key != kFields[1]) return Refuse("unknown field \"" + key + "\"");
    int32_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto f = fields->find(kFields[i]);
        if (f == fields->end()) return Refuse(std::string("field \"") + kFields[i] + "\" missing");
        // True for signed and unsigned integers alike; a float is refused even when its value is
        // whole, such as 3.0.
        if (!f->is_number_integer())
            return Refuse(std::string("field \"") + kFields[i] + "\" is not an integer");
        // Unsigned values are compared as unsigned first. Read as int64_t, 18446744073709551615
        // would turn into -1 and pass the range test, while here it is refused, as is 2147483648.
        const bool fits = f->is_number_unsigned()
                              ? f->get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                              : f->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                    f->get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) return Refuse(std::string("field \"") + kFields[i] + "\" is outside 32 bits");
        values[i] = int32_t(f->get<int64_t>());
    }
    return {DataManager{values[0], values[1]}, {}};
}

}  // namespace ironhawk

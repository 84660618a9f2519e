// The save record's bytes: what one build writes the next reads back by name, and anything else
// is refused with a reason.
#include "shell/data_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using ironhawk::DataManager;
using ironhawk::ReadDataManager;
using ironhawk::WriteDataManager;
using json = nlohmann::json;

// Encodes any JSON value, so the tests can build records that WriteDataManager would not write.
std::vector<uint8_t> Cbor(const json& j) {
    return json::to_cbor(j);
}

// Wraps the fields in the envelope the reader expects, so a case can spoil the fields while the
// type name stays right.
json Record(json fields) {
    return {{"type", "DataManager"}, {"fields", std::move(fields)}};
}

TEST(DataManagerRecord, WritesTheTypeAndFieldNamesAndReadsTheSameTwoIntegersBack) {
    // The extremes of int are included because the reader refuses values outside 32 bits and must
    // still accept both ends.
    for (const DataManager r :
         {DataManager{0, 0}, DataManager{10, 3}, DataManager{INT_MIN, INT_MAX}}) {
        const std::vector<uint8_t> bytes = WriteDataManager(r);
        const auto read = ReadDataManager(bytes);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(*read.record, r);
        // Decoded by the JSON library alone, so a mistake that the writer and the reader shared
        // would still show here.
        EXPECT_EQ(json::from_cbor(bytes),
                  Record({{"totalLevels", r.totalLevels}, {"levelsUnlocked", r.levelsUnlocked}}));
    }
    // By name, not by position: the fields in another order read the same.
    const auto swapped = ReadDataManager(Cbor(json::parse(
        R"({"fields": {"levelsUnlocked": 4, "totalLevels": 10}, "type": "DataManager"})")));
    ASSERT_TRUE(swapped.record) << swapped.error;
    EXPECT_EQ(*swapped.record, (DataManager{10, 4}));
}

TEST(DataManagerRecord, EveryCutOfARecordIsRefused) {
    const std::vector<uint8_t> whole = WriteDataManager({10, 7});
    // Runs from 0 bytes to one less than the whole record, so the complete one is never among the
    // cuts.
    for (size_t n = 0; n < whole.size(); ++n) {
        const auto read = ReadDataManager(std::span(whole.data(), n));
        EXPECT_FALSE(read.record) << n << " bytes";
        EXPECT_NE(read.error.find("not a DataManager record"), std::string::npos) << read.error;
    }
}

TEST(DataManagerRecord, ForeignAndMalformedBytesAreRefusedWithTheReason) {
    // A lone 0x00 is a valid CBOR integer, so this row is refused for having something after the
    // record, not for an unreadable byte.
    std::vector<uint8_t> trailing = WriteDataManager({10, 2});
    trailing.push_back(0x00);
    std::vector<uint8_t> tagged = {0xC1};  // an epoch-time tag before the record
    const std::vector<uint8_t> rec = WriteDataManager({10, 2});
    tagged.insert(tagged.end(), rec.begin(), rec.end());
    // The reason is a part of the error text, so each row must fail for its own cause and not
    // merely fail.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // In the text row 'h' is 0x68, which in CBOR announces a string of 8 bytes, but just 4 follow.
    // The shifts start from int64_t because 1 << 40 does not fit an int. The last row holds one
    // byte more than the limit, and the reason given is its size, not its content.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"not CBOR", {0xFF, 0xFF, 0xFF}, "parse error"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a DataManager record"},
        {"a number", Cbor(7), "not a map"},
        {"an array", Cbor(json::array({10, 2})), "not a map"},
        {"another type",
         Cbor({{"type", "Inventory"}, {"fields", {{"totalLevels", 1}, {"levelsUnlocked", 1}}}}),
         "\"Inventory\""},
        {"no type", Cbor({{"fields", {{"totalLevels", 1}, {"levelsUnlocked", 1}}}}),
         "no type name"},
        {"no fields", Cbor({{"type", "DataManager"}}), "no field map"},
        {"a field missing", Cbor(Record({{"totalLevels", 10}})), "\"levelsUnlocked\" missing"},
        {"a text field", Cbor(Record({{"totalLevels", "10"}, {"levelsUnlocked", 1}})),
         "not an integer"},
        {"a fraction", Cbor(Record({{"totalLevels", 10}, {"levelsUnlocked", 1.5}})),
         "not an integer"},
        {"beyond 32 bits", Cbor(Record({{"totalLevels", int64_t(1) << 40}, {"levelsUnlocked", 1}})),
         "outside 32 bits"},
        {"below 32 bits",
         Cbor(Record({{"totalLevels", 1}, {"levelsUnlocked", -(int64_t(1) << 40)}})),
         "outside 32 bits"},
        {"an unknown field",
         Cbor(Record({{"totalLevels", 1}, {"levelsUnlocked", 1}, {"coins", 5}})),
         "unknown field \"coins\""},
        {"an unknown key",
         Cbor({{"type", "DataManager"},
               {"fields", {{"totalLevels", 1}, {"levelsUnlocked", 1}}},
               {"x", 1}}),
         "unknown key"},
        {"bytes after the record", trailing, "parse error"},
        {"a tag", tagged, "parse error"},
        {"too large", std::vector<uint8_t>(ironhawk::kMaxDataManagerBytes + 1, 0x00),
         "more than a record's"},
    };
    // A failure prints the row's name, and the message check also prints the error received, since
    // the rows share these two lines.
    for (const Case& c : cases) {
        const auto read = ReadDataManager(c.bytes);
        EXPECT_FALSE(read.record) << c.what;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.what << ": " << read.error;
    }
}

}  // namespace

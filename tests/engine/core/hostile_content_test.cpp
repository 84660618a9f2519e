// Content files written to break the loader: numbers beyond range, nesting beyond any level,
// files that are not files. Each is an error naming the file (and the JSON path), never a
// crash, a hang or a value read wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core_fixtures.h"

using namespace ih;
using namespace coretest;

namespace {

namespace fs = std::filesystem;

// Repeats open and close around a leaf: Nested(2, "[", "1", "]") gives "[[1]]".
std::string Nested(int depth, const std::string& open, const std::string& leaf, const std::string& close) {
    std::string s;
    // The final size is known beforehand, so a million levels are built without the string growing
    // step by step.
    s.reserve(size_t(depth) * (open.size() + close.size()) + leaf.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += leaf;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonText, NumbersBeyondDoubleAndNestingBeyondTheLimitAreErrors) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // The limit is 256 levels, so in the array case the 257th bracket is the first one too many;
    // counted from 0 it stands at byte 256.
    const Case cases[] = {
        {"huge number", R"({"x": 1e400})", "f.json: not valid JSON: number overflow parsing '1e400'"},
        {"huge negative", R"([-1e999])", "f.json: not valid JSON: number overflow parsing '-1e999'"},
        {"deep arrays", Nested(1'000'000, "[", "1", "]"), "f.json: nested deeper than 256 arrays and objects (at byte 256)"},
        {"deep objects", Nested(300, R"({"a":)", "1", "}"), "f.json: nested deeper than 256 arrays and objects"},
        {"truncated", R"({"x": )", "f.json: not valid JSON: parse error at line 1, column 7"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // A null document is the sign of failure, and exactly one error goes with it.
        EXPECT_TRUE(ParseJsonText(c.text, errors, "f.json").is_null()) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // rfind from position 0 tests for a prefix, leaving the rest of the parser's wording open.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.name << ": " << errors[0];
    }
    // Brackets inside strings do not count, and the limit itself is allowed.
    std::vector<std::string> errors;
    // The escaped quote does not end the string, so the brackets after it are still text.
    EXPECT_FALSE(ParseJsonText(R"({"s": "[[[[{{{{\"]]"})", errors, "f.json").is_null());
    // Exactly at the limit, with the innermost array empty.
    EXPECT_FALSE(ParseJsonText(Nested(kMaxJsonDepth, "[", "", "]"), errors, "f.json").is_null());
    EXPECT_TRUE(errors.empty());
}

// Unlike the scenes in JsonText, the texts here go on from the parser into a world, so errors of
// both stages come back through Load.
class HostileContent : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestTypes(); }
    // Loads a scene's text as the scene manager does; the first error, or "" when it loaded.
    std::string Load(const std::string& text) {
        std::vector<std::string> errors;
        // A null document ends the load here, which keeps the parser's message as the first error.
        const json doc = ParseJsonText(text, errors, "scenes/bad.json");
        if (!doc.is_null()) InstantiateScene(world, lib, doc, "scenes/bad.json", errors);
        // A failed load must leave no entities. This holds only if the world was empty before, so
        // a test that loads again after a success has to clear the world.
        EXPECT_TRUE(world.entities().empty() || errors.empty());
        return errors.empty() ? "" : errors[0];
    }
    ContentLibrary lib;
    World world;
};

TEST_F(HostileContent, TypedFieldsRefuseValuesOutsideTheirRange) {
    // Several values would look valid if they were simply cut to size: 4294967304 is 2^32 + 8 and
    // would read as layer 8, 18446744073709551615 would become -1, and -2147483649 would wrap to
    // 2147483647. 1e39 fits a double but not a float, whose largest value is about 3.4e38. 1e400
    // does not even fit a double, so the parser stops it and no JSON path is given.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"entities": [{"components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         "scenes/bad.json: /entities/0/components/0/count: expected 32-bit integer, found number"},
        {R"({"entities": [{"components": [{"type": "Probe", "count": -2147483649}]}]})",
         "scenes/bad.json: /entities/0/components/0/count: expected 32-bit integer, found number"},
        {R"({"entities": [{"components": [{"type": "Probe", "speed": 1e39}]}]})",
         "scenes/bad.json: /entities/0/components/0/speed: expected finite number within float range, found 1e+39"},
        {R"({"entities": [{"position": [0, -3.5e38, 0]}]})",
         "scenes/bad.json: /entities/0/position: expected array of 3 numbers, found array"},
        {R"({"entities": [{"layer": 4294967304}]})",
         "scenes/bad.json: /entities/0/layer: expected 32-bit integer, found number"},
        {R"({"entities": [{"id": "e", "components": [{"type": "Probe", "onFire": [{"target": "e", "op": "Bump", "arg": 18446744073709551615}]}]}]})",
         "scenes/bad.json: /entities/0/components/0/onFire/0: no operation \"Bump\" taking number on Entity"},
        {R"({"entities": [{"components": [{"type": "Probe", "speed": 1e400}]}]})",
         "scenes/bad.json: not valid JSON: number overflow parsing '1e400'"},
    };
    // The refused scenes leave the world empty, so they can run one after another without clearing
    // it.
    for (auto& [text, error] : cases) EXPECT_EQ(Load(text), error) << text;
    // The edges of each range still load.
    EXPECT_EQ(Load(R"({"entities": [{"components": [{"type": "Probe", "count": 2147483647, "speed": -3.4e38}]}]})"), "");
}

// Entities have a depth limit of their own, reached well before the one for JSON nesting.
TEST_F(HostileContent, EntitiesNestOnlySoDeep) {
    // Wraps depth - 1 parents around an empty entity: chain(2) is {"entities": [{"children":
    // [{}]}]}. Each parent adds two JSON levels, so 65 entities nest 131 deep, still under 256,
    // and the entity limit is what answers.
    auto chain = [](int depth) {
        return R"({"entities": [)" + Nested(depth - 1, R"({"children": [)", "{}", "]}") + "]}";
    };
    EXPECT_EQ(Load(chain(kMaxEntityDepth)), "");
    world.Reap();
    // Empties the world for the next Load. The pointers are copied first, because destroying
    // changes the list being walked.
    for (auto* e : std::vector<Entity*>(world.entities().begin(), world.entities().end())) world.DestroyImmediate(e);
    std::string path = "/entities/0";
    // Adds 63 steps to the first entity, which leads to the 64th and deepest one allowed; the
    // error is reported at its "children".
    for (int i = 1; i < kMaxEntityDepth; ++i) path += "/children/0";
    EXPECT_EQ(Load(chain(kMaxEntityDepth + 1)),
              "scenes/bad.json: " + path + "/children: entities nest deeper than 64 levels");
    // 30,000 levels never reach the loader's recursion.
    EXPECT_EQ(Load(chain(30'000)).rfind("scenes/bad.json: nested deeper than 256 arrays and objects", 0), 0u);
}

// Mixes one good template with a FIFO, a looping link, a linked folder and a number out of range.
TEST_F(HostileContent, FilesThatAreNotFilesAreErrorsNamingThem) {
    const fs::path dir = fs::temp_directory_path() / ("ih_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "assets/sub");
    std::ofstream(dir / "templates/Good.json") << R"({"entities": [{"name": "Good"}]})";
    ::mkfifo((dir / "templates/Pipe.json").c_str(), 0644);
    // Relative to its own folder, so the link points at itself.
    fs::create_symlink("x.json", dir / "assets/x.json");
    fs::create_symlink("../sub", dir / "assets/sub/up");  // a folder loop the walk must not follow
    // Proves that the walk enters real subfolders, since its error can only appear if the file was
    // read.
    std::ofstream(dir / "assets/sub/big.json") << R"({"assets": [{"type": "Tuning", "id": "t", "health": 1e40}]})";
    ContentLibrary l;
    std::vector<std::string> errors;
    EXPECT_FALSE(l.Load(dir, errors));
    // Exactly three: the linked folder adds no error, and big.json is not read a second time
    // through it.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "templates/Pipe.json: cannot be read: not a regular file (a FIFO)");
    EXPECT_EQ(errors[1], "assets/x.json: cannot be read: a symlink loop (too many levels of symbolic links)");
    EXPECT_EQ(errors[2], "assets/sub/big.json: /assets/0/health: expected finite number within float range, found 1e+40");
    // The good template is kept although Load returned false.
    EXPECT_TRUE(l.FindTemplate("Good"));
    fs::remove_all(dir);
}

}  // namespace

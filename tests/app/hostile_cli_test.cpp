// The ironhawk command given hostile files, run for real: each is refused with exit status 1
// and a message naming the file (and the JSON path), never a crash or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "app_fixtures.h"
#include <DetourNavMesh.h>

#include "engine/nav/nav_file_format.h"
#include "fixtures/child_process.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Ironhawk;

// Each test puts one bad file, link or FIFO into a small temporary folder, runs the real command
// on it and checks the exit status and the message. MiniContent supplies a scene that loads, so a
// refusal comes from what the test changed. Most checks go through EXPECT_REFUSED, which wants
// status 1. Two cases end with status 0 instead: an unusable baked mesh and a FIFO as the
// analytics outbox are reported while the run goes on.
constexpr const char* kScene = R"({"entities": [{"name": "Camera", "tag": "MainCamera"}]})";

// A content folder of one scene, "Demo", that loads cleanly.
struct MiniContent : apptest::TempContent {
    // Tests overwrite or replace one of these two files, or add another beside them, and leave the
    // rest valid.
    MiniContent() {
        Write("build.json", R"({"scenes": ["Demo"]})");
        Write("scenes/Demo.json", kScene);
    }
    fixtures::ChildResult Validate() const { return Ironhawk({"validate", "--content", content().string()}); }
    // The limit of 3 frames ends a run that is not refused, so a case wrongly accepted shows up as
    // a wrong status. The extra arguments go last.
    fixtures::ChildResult Run(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"run", "--content", content().string(), "--data", data().string(),
                                         "--frames", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Ironhawk(args);
    }
    // Opening a FIFO for reading normally waits until some process opens it for writing, which
    // makes it a good probe for blocking reads. The old file goes first because mkfifo fails on an
    // existing path. The assertion leaves only this helper when it fails, not the calling test.
    void Fifo(const std::string& rel) const {
        fs::remove(content() / rel);
        ASSERT_EQ(::mkfifo((content() / rel).c_str(), 0644), 0) << rel;
    }
};

// Builds a chain of nested entities: Deep(1) is one empty entity in the list. Each level adds an
// object and an array, so the JSON nests 2 * levels + 1 deep. Deep(65) is 131 deep, below the file
// limit of 256, and so reaches the entity limit of 64; Deep(30'000) is 60,001 deep and stops at
// the file limit.
std::string Deep(int levels) {
    std::string s = R"({"entities": [)";
    for (int i = 1; i < levels; ++i) s += R"({"children": [)";
    s += "{}";
    for (int i = 1; i < levels; ++i) s += "]}";
    return s + "]}";
}

// The first argument is expanded in both checks, so a call such as t.Validate() starts one child
// for the status and another for the message. What is passed must therefore give the same outcome
// when run again. The do/while makes the macro a single statement.
#define EXPECT_REFUSED(r, message)                                                  \
    do {                                                                            \
        EXPECT_EQ((r).exit, 1) << (r).err;                                          \
        EXPECT_NE((r).err.find(message), std::string::npos) << (r).err;             \
    } while (0)

TEST(HostileCli, ValidateRefusesEveryHostileContentFile) {
    const std::string longName(300, 'x');
    // The numbers sit just outside a type's range: 1e400 is beyond a double (about 1.8e308), 1e39
    // fits a double but not a float (about 3.4e38), and 18446744073709551615 fits only an unsigned
    // 64-bit integer. For the 65-deep case only the end of the message is compared, because the
    // path before it is long.
    const struct {
        const char* name;
        std::string file, text;
        std::string message;
    } cases[] = {
        {"number beyond double", "scenes/Demo.json", R"({"entities": [{"position": [1e400, 0, 0]}]})",
         "scenes/Demo.json: not valid JSON: number overflow parsing '1e400'"},
        {"300-byte scene name", "build.json", R"({"scenes": [")" + longName + R"("]})",
         "build.json: /scenes/0: expected a scene name of at most 200 bytes"},
        {"empty build list", "build.json", R"({"scenes": []})",
         "build.json: /scenes: expected at least one scene, found none"},
        {"30,000 deep", "scenes/Demo.json", Deep(30'000),
         "scenes/Demo.json: nested deeper than 256 arrays and objects"},
        {"65 deep", "scenes/Demo.json", Deep(65), "/children: entities nest deeper than 64 levels"},
        {"font size 2^64-1", "scenes/Demo.json",
         R"({"entities": [{"components": [{"type": "Text", "fontSize": 18446744073709551615}]}]})",
         "scenes/Demo.json: /entities/0/components/0/fontSize: expected 32-bit integer, found number"},
        {"float 1e39", "scenes/Demo.json",
         R"({"entities": [{"components": [{"type": "NavMeshSettings", "cellSize": 1e39}]}]})",
         "scenes/Demo.json: /entities/0/components/0/cellSize: expected finite number within float range, found 1e+39"},
        {"asset number beyond double", "assets/a.json", R"({"assets": [{"type": "AudioClip", "id": "c", "length": 1e400}]})",
         "assets/a.json: not valid JSON: number overflow parsing '1e400'"},
    };
    // A new folder for each case keeps one bad file from hiding the next.
    for (const auto& c : cases) {
        MiniContent t;
        t.Write(c.file, c.text);
        auto r = t.Validate();
        EXPECT_EQ(r.exit, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // The success line must be absent too, so a script that reads only the output is not
        // misled.
        EXPECT_EQ(r.out.find("content OK"), std::string::npos) << c.name;
        // What validate refuses, run refuses before the first frame (no infinity in play).
        r = t.Run();
        EXPECT_EQ(r.exit, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(HostileCli, ValidateAndRunRefuseFilesThatAreNotFilesAtOnce) {
    for (const char* rel : {"build.json", "settings.json", "scenes/Demo.json", "assets/x.json", "templates/T.json"}) {
        MiniContent t;
        // mkfifo creates no parent folders, so the assets folder must exist before the FIFO is
        // placed in it.
        fs::create_directories(t.content() / "assets");
        t.Fifo(rel);
        EXPECT_REFUSED(t.Validate(), std::string(rel) + ": cannot be read: not a regular file (a FIFO)");
        EXPECT_REFUSED(t.Run(), std::string(rel) + ": cannot be read: not a regular file (a FIFO)");
    }
    MiniContent loop;
    fs::create_directories(loop.content() / "assets");
    // A relative link target is resolved from the link's own folder, so x.json points to itself
    // and following it never ends.
    fs::create_symlink("x.json", loop.content() / "assets/x.json");
    EXPECT_REFUSED(loop.Validate(), "assets/x.json: cannot be read: a symlink loop");
    EXPECT_REFUSED(loop.Run(), "assets/x.json: cannot be read: a symlink loop");
    // The assets link is removed so that the scene is the only thing left to refuse. The scene
    // file has to go as well, because create_symlink fails on an existing path.
    fs::remove(loop.content() / "assets/x.json");
    fs::remove(loop.content() / "scenes/Demo.json");
    fs::create_symlink("Demo.json", loop.content() / "scenes/Demo.json");
    EXPECT_REFUSED(loop.Validate(), "scenes/Demo.json: cannot be read: a symlink loop");
    EXPECT_REFUSED(loop.Run(), "scenes/Demo.json: cannot be read: a symlink loop");
}

TEST(HostileCli, OverLongNamesAreErrorsNotUncaughtFilesystemFailures) {
    const std::string longName(300, 'n');
    MiniContent t;
    fs::create_directories(t.content() / "assets");
    // A link's target is only stored text, so creating the link works. The name, 305 bytes with
    // its extension, passes the usual limit of 255 only when the link is followed. Filesystem
    // calls without an error_code argument throw at that point.
    fs::create_symlink(longName + ".json", t.content() / "assets/long.json");
    EXPECT_REFUSED(t.Validate(), "assets/long.json: cannot be read: the name is too long");
    EXPECT_REFUSED(t.Run(), "assets/long.json: cannot be read: the name is too long");
    fs::remove(t.content() / "assets/long.json");
    fs::remove(t.content() / "scenes/Demo.json");
    fs::create_symlink(longName + ".json", t.content() / "scenes/Demo.json");
    EXPECT_REFUSED(t.Validate(), "scenes/Demo.json: cannot be read: the name is too long");
    EXPECT_REFUSED(t.Run(), "scenes/Demo.json: cannot be read: the name is too long");
    // A content folder whose own name no file system holds.
    const std::string folder = (t.root / longName).string();
    // This folder is never created; the lookup of its name already fails.
    EXPECT_REFUSED(Ironhawk({"validate", "--content", folder}), "the name is too long");
}

TEST(HostileCli, RunRefusesHostileScriptsAndScenes) {
    MiniContent t;
    const fs::path script = t.root / "script.json";
    std::ofstream(script) << R"([{"at": 1e400, "quit": true}])";
    EXPECT_REFUSED(t.Run({"--script", script.string()}), "script.json: not valid JSON: number overflow parsing '1e400'");
    {
        // One million nested objects would exhaust an ordinary stack in a reader that recursed
        // once per level. The enclosing block closes the stream, so the file is complete before
        // the child reads it.
        std::ofstream out(script);
        out << R"([{"when": )";
        for (int i = 0; i < 1'000'000; ++i) out << R"({"a":)";
        out << "1";
        for (int i = 0; i < 1'000'000; ++i) out << "}";
        out << R"(, "quit": true}])";
    }
    EXPECT_REFUSED(t.Run({"--script", script.string()}), "script.json: nested deeper than 256 arrays and objects");
    fs::remove(script);
    ASSERT_EQ(::mkfifo(script.c_str(), 0644), 0);
    EXPECT_REFUSED(t.Run({"--script", script.string()}), "script.json: cannot be read: not a regular file (a FIFO)");
    // No script is passed from here on, so the refusal can come only from the scene.
    t.Write("scenes/Demo.json", Deep(30'000));
    EXPECT_REFUSED(t.Run(), "scenes/Demo.json: nested deeper than 256 arrays and objects");
}

// Damages a valid one-tile mesh at one point and keeps the rest consistent, so that the loader
// gets as far as the polygon check. The file is then reported and dropped, and the run still
// succeeds.
TEST(HostileCli, ABakedNavigationFileThatWouldFaultDetourIsAnErrorAndTheSceneIsBaked) {
    MiniContent t;
    std::ifstream in(std::string(IH_SOURCE_DIR) + "/fuzz/corpus/navmesh/one_tile.nav", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 200u);
    // Every polygon's detail mesh loses its triangles; the checksum is made right again.
    dtMeshHeader h;
    // The tile starts 72 bytes (28 + 28 + 4 + 12) past the file header. Its own header is copied
    // out with memcpy because a byte buffer promises no alignment for the struct.
    const size_t tile = ih::navfile::kHeaderSize + 7 * 4 + 7 * 4 + 4 + 12;
    std::memcpy(&h, bytes.data() + tile, sizeof h);
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    auto align = [](size_t x) { return (x + 3) & ~size_t(3); };
    // Detour lays a tile out as header, vertices of three floats (12 bytes), polygons, links and
    // then detail meshes, each part padded to 4 bytes. The offset is the sum of the parts before
    // the detail meshes and must follow that layout.
    const size_t details = tile + align(sizeof h) + align(12 * size_t(h.vertCount)) +
                           align(sizeof(dtPoly) * size_t(h.polyCount)) + align(sizeof(dtLink) * size_t(h.maxLinkCount));
    for (int i = 0; i < h.detailMeshCount; ++i)
        bytes[details + size_t(i) * sizeof(dtPolyDetail) + offsetof(dtPolyDetail, triCount)] = 0;
    // The sum covers everything from byte 16 on and is stored in bytes 8 to 15. It has to be
    // computed after the edit, or the file would be bad for another reason than the one tested.
    const uint64_t sum = ih::navfile::Checksum({bytes.data() + 16, bytes.size() - 16});
    std::memcpy(bytes.data() + 8, &sum, 8);
    fs::create_directories(t.content() / "nav");
    std::ofstream(t.content() / "nav/bad.navmesh", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The walkable ground gives the bake something to work on once the named file is rejected.
    t.Write("scenes/Demo.json", R"({"entities": [
        {"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20], "walkable": true}]},
        {"name": "Nav", "components": [{"type": "NavMeshSettings", "bakedFile": "nav/bad.navmesh"}]},
        {"name": "Walker", "position": [0, 0.5, 0], "components": [{"type": "NavMeshAgent"}]}]})");
    auto r = t.Run();
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("bad.navmesh: tile 0: polygon without detail triangles; baking"), std::string::npos) << r.err;
}

TEST(HostileCli, PrefsOpensOnlyARegularFileInsideTheDataFolder) {
    apptest::TempContent t;
    const fs::path store = t.data() / "prefs.sqlite", outside = t.root / "outside.db";
    // Opening a dangling link in a mode that creates files would create its target, outside the
    // data folder.
    fs::create_symlink(outside, store);  // dangling
    EXPECT_REFUSED(Ironhawk({"prefs", "--data", t.data().string(), "set", "K", "1"}),
                   "prefs.sqlite: not a regular file (a symlink)");
    EXPECT_FALSE(fs::exists(outside)) << "the link's target was created";
    // The same link now leads to a real file, which must be refused as well and keep its content.
    std::ofstream(outside) << "keep";
    EXPECT_REFUSED(Ironhawk({"prefs", "--data", t.data().string(), "set", "K", "1"}),
                   "prefs.sqlite: not a regular file (a symlink)");
    std::ifstream kept(outside);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    fs::remove(store);
    ASSERT_EQ(::mkfifo(store.c_str(), 0644), 0);
    EXPECT_REFUSED(Ironhawk({"prefs", "--data", t.data().string(), "list"}), "prefs.sqlite: not a regular file (a FIFO)");
    fs::remove(store);
    ASSERT_EQ(::mkfifo((t.data() / "analytics-outbox.jsonl").c_str(), 0644), 0);
    EXPECT_REFUSED(Ironhawk({"analytics", "--data", t.data().string(), "list"}), "analytics-outbox.jsonl");
}

TEST(HostileCli, RunNeverBlocksOnAFifoInTheDataFolder) {
    MiniContent t;
    const fs::path store = t.data() / "prefs.sqlite";
    ASSERT_EQ(::mkfifo(store.c_str(), 0644), 0);
    // The preference store is required, so a FIFO in its place stops the run; compare the outbox
    // below.
    EXPECT_REFUSED(t.Run(), "prefs.sqlite: not a regular file (a FIFO)");
    EXPECT_TRUE(fs::is_fifo(store)) << "the store was replaced";
    fs::remove(store);
    // The game opens its outbox at start: a FIFO there is read as empty, never waited on.
    const fs::path outbox = t.data() / "analytics-outbox.jsonl";
    // The AnalyticsManager in the scene is what makes the run touch the outbox.
    t.Write("scenes/Demo.json", R"({"entities": [{"name": "Camera", "tag": "MainCamera"},
        {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]}]})");
    ASSERT_EQ(::mkfifo(outbox.c_str(), 0644), 0);
    auto r = t.Run();
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("analytics-outbox.jsonl': cannot read: not a regular file (a FIFO)"), std::string::npos)
        << r.err;
    // The same FIFO that a run tolerates is an error for the command that was asked to clear it.
    EXPECT_REFUSED(Ironhawk({"analytics", "--data", t.data().string(), "clear"}),
                   "analytics-outbox.jsonl' is not a file");
}

}  // namespace

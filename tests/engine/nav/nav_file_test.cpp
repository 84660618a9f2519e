/*
 * Saves the test city's mesh, damages the bytes in different ways and checks that loading refuses
 * each with a message. The fixture gives a test its own directory, and ExpectRefused writes the
 * bytes there and loads them back. Damage comes in two kinds: plain truncation or flipped bytes,
 * and altered fields under a recomputed checksum, which only checks of the content can catch. The
 * round trip shows that an intact file is accepted.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/nav/nav_file_format.h"
#include "nav_test_city.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

class NavFile : public testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests run side by side do not share files. It is
        // cleared first in case an aborted run left something behind.
        dir_ = fs::path(testing::TempDir()) /
               ("nav_file_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "mesh.nav") {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before the caller loads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    void ExpectRefused(const std::vector<uint8_t>& bytes) {
        std::string error;
        // Repeated calls overwrite the same mesh.nav, as opening for output truncates it, so a
        // shorter input keeps no tail of the last one.
        EXPECT_EQ(NavMesh::Load(Write(bytes), &error), nullptr);
        EXPECT_FALSE(error.empty());
    }

    fs::path dir_;
};

TEST_F(NavFile, RoundTripGivesTheSameMesh) {
    const std::string path = (dir_ / "city.nav").string();
    std::string error;
    ASSERT_TRUE(navtest::City().Save(path, &error)) << error;
    auto loaded = NavMesh::Load(path, &error);
    ASSERT_TRUE(loaded) << error;
    // Comparing the serialized bytes covers the whole mesh at once, including parts that the path
    // query below never visits.
    EXPECT_TRUE(loaded->Serialize() == navtest::City().Serialize());
    EXPECT_EQ(loaded->Settings().cellSize, navtest::City().Settings().cellSize);

    std::vector<glm::vec3> a, b;
    ASSERT_TRUE(navtest::City().FindPath({0, 0, -9}, {0, 0, 9}, a));
    ASSERT_TRUE(loaded->FindPath({0, 0, -9}, {0, 0, 9}, b));
    EXPECT_EQ(a, b);
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(NavFile, TruncatedFilesAreRefused) {
    const std::vector<uint8_t> bytes = navtest::City().Serialize();
    // The sizes fall on different edges. The checksum fills bytes 8 to 15, so 15 cuts off its last
    // byte and 16 ends right after it.
    for (size_t size : {size_t(0), size_t(3), size_t(15), size_t(16), size_t(60), bytes.size() / 2,
                        bytes.size() - 1}) {
        SCOPED_TRACE(size);
        ExpectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    }
    std::vector<uint8_t> longer = bytes;
    // One byte too many is refused as well: the size has to match exactly.
    longer.push_back(0);
    ExpectRefused(longer);
}

TEST_F(NavFile, CorruptFilesAreRefused) {
    const std::vector<uint8_t> bytes = navtest::City().Serialize();
    for (size_t at :
         {size_t(0), size_t(5), size_t(9), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> bad = bytes;
        // XOR with a nonzero value changes the byte whatever it was, so no case can leave the file
        // intact. Offset 9 hits the stored checksum itself, the later ones the data it covers.
        bad[at] ^= 0x5a;
        ExpectRefused(bad);
    }
}

// A file whose checksum matches but whose tile data lies: checked before Detour reads it.
TEST_F(NavFile, InconsistentTilesAreRefusedEvenWithAValidChecksum) {
    const std::vector<uint8_t> bytes = navtest::City().Serialize();
    // Skips seven settings floats, Detour's seven four-byte mesh parameters, a further 4 bytes and
    // the 12 that precede the tile, 72 after the file header. A change of the format has to be
    // followed here.
    const size_t tile = navfile::kHeaderSize + 7 * 4 + 7 * 4 + 4 + 12;  // first tile's data
    dtMeshHeader header;
    std::memcpy(&header, bytes.data() + tile, sizeof(header));
    // Vertices are three floats, so with 10 of them the polygons start 120 bytes after the rounded
    // header.
    const size_t polys =
        tile + ((sizeof(dtMeshHeader) + 3) & ~3) + ((12 * header.vertCount + 3) & ~3);

    // Writes exactly sizeof(value) bytes, so the type passed must match the field, hence the
    // explicit int, uint16_t and uint32_t below. The checksum is computed last, over the patched
    // bytes.
    auto patched = [&](size_t offset, auto value) {
        std::vector<uint8_t> bad = bytes;
        std::memcpy(bad.data() + offset, &value, sizeof(value));
        const uint64_t sum = navfile::Checksum(
            {bad.data() + navfile::kHeaderSize, bad.size() - navfile::kHeaderSize});
        std::memcpy(bad.data() + 8, &sum, 8);
        return bad;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"poly count", patched(tile + offsetof(dtMeshHeader, polyCount), int(1 << 20))},
        {"negative verts", patched(tile + offsetof(dtMeshHeader, vertCount), int(-5))},
        {"no links", patched(tile + offsetof(dtMeshHeader, maxLinkCount), int(0))},
        {"detail tris",
         patched(tile + offsetof(dtMeshHeader, detailTriCount), header.detailTriCount + 1)},
        {"tile x", patched(tile + offsetof(dtMeshHeader, x), header.x + 1)},
        {"poly vertex", patched(polys + offsetof(dtPoly, verts), uint16_t(0xfff0))},
        {"max tiles", patched(navfile::kHeaderSize + 7 * 4 + 5 * 4, int(0))},
        {"tile size", patched(tile - 4, uint32_t(1u << 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.bytes);
    }
}

TEST_F(NavFile, MissingOrUnwritablePathsAreErrors) {
    std::string error;
    EXPECT_EQ(NavMesh::Load((dir_ / "missing.nav").string(), &error), nullptr);
    EXPECT_NE(error.find("missing.nav"), std::string::npos);
    // Cleared so that the message checked below comes from Save and not from the failed Load.
    error.clear();
    EXPECT_FALSE(navtest::City().Save((dir_ / "no/such/dir/x.nav").string(), &error));
    EXPECT_FALSE(error.empty());
    ExpectRefused(std::vector<uint8_t>(100, 'x'));
}

}  // namespace
}  // namespace ih

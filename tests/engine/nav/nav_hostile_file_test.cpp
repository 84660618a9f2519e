// Navigation mesh files with a correct checksum whose tiles would fault or stall Detour's
// queries: every one is refused with the reason before Detour sees a byte, and a bad file
// named by a scene leaves the scene baked instead.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/nav/nav_file_format.h"
#include "nav_test_city.h"

namespace ih {
namespace {

// Rounds up to a multiple of 4, as Detour pads each section of a tile: 5 becomes 8, and 8 stays 8.
int Align4(int x) { return (x + 3) & ~3; }

// The City mesh's bytes with its first tile changed by `edit`, checksum set right again.
struct TileView {
    // These point into the byte vector given to the same edit, so an edit may overwrite values but
    // must not resize the vector.
    dtMeshHeader* header;
    float* verts;
    dtPolyDetail* details;
    uint8_t* detailTris;
};
std::vector<uint8_t> Edited(const std::function<void(std::vector<uint8_t>&, TileView)>& edit) {
    std::vector<uint8_t> bytes = navtest::City().Serialize();
    // The first tile's data starts 72 bytes after the file header: 28 of settings, 28 of mesh
    // parameters, then 4 and 12.
    const size_t tile = navfile::kHeaderSize + 7 * 4 + 7 * 4 + 4 + 12;
    dtMeshHeader* h = reinterpret_cast<dtMeshHeader*>(bytes.data() + tile);
    uint8_t* p = bytes.data() + tile + Align4(sizeof(dtMeshHeader));
    TileView v{h, reinterpret_cast<float*>(p), nullptr, nullptr};
    // Detour lays out a tile as header, vertices, polygons, links, detail meshes, detail vertices
    // and detail triangles. Each section's size comes from a count in the header, so this walk has
    // to happen before the edit, which may change them.
    p += Align4(12 * h->vertCount) + Align4(sizeof(dtPoly) * h->polyCount) + Align4(sizeof(dtLink) * h->maxLinkCount);
    v.details = reinterpret_cast<dtPolyDetail*>(p);
    p += Align4(sizeof(dtPolyDetail) * h->detailMeshCount) + Align4(12 * h->detailVertCount);
    v.detailTris = p;
    edit(bytes, v);
    // Has to follow the edit. Otherwise the loader could refuse the file for its checksum and
    // never reach the check under test.
    const uint64_t sum = navfile::Checksum({bytes.data() + navfile::kHeaderSize, bytes.size() - navfile::kHeaderSize});
    std::memcpy(bytes.data() + 8, &sum, 8);
    return bytes;
}

// Copies bytes instead of writing through a float pointer, so the offset needs no particular
// alignment.
void SetFloat(std::vector<uint8_t>& b, size_t offset, float v) { std::memcpy(b.data() + offset, &v, 4); }

constexpr size_t kSettings = navfile::kHeaderSize;  // 7 floats
// Detour's mesh parameters follow the settings and open with a three-float origin, which puts the
// tile width 28 + 12 = 40 bytes after the file header.
constexpr size_t kTileWidth = kSettings + 7 * 4 + 3 * 4;
// Past the width and the height, two floats further on. The polygon limit is the next int.
constexpr size_t kMaxTiles = kTileWidth + 2 * 4;

void SetInt(std::vector<uint8_t>& b, size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }

TEST(NavHostileFile, TilesThatWouldFaultOrStallQueriesAreRefused) {
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&, TileView)> edit;
        const char* why;
    } cases[] = {
        {"detail mesh of 0 triangles", [](auto&, TileView t) { t.details[0].triCount = 0; },
         "polygon without detail triangles"},
        {"no detail triangles at all",
         [](auto&, TileView t) {
             // Clears every polygon's triangle count, where the case before clears only the first,
             // so both a single bad polygon and a wholly empty tile are covered.
             for (int i = 0; i < t.header->detailMeshCount; ++i) t.details[i].triCount = 0;
         },
         "polygon without detail triangles"},
        {"zero edge flags",
         [](auto&, TileView t) {
             // A detail triangle takes four bytes, three vertex indices and then its edge flags,
             // so index 3 of each group is the flag byte.
             for (int i = 0; i < t.header->detailTriCount; ++i) t.detailTris[i * 4 + 3] = 0;
         },
         "detail mesh without a boundary edge"},
        {"huge quantization", [](auto&, TileView t) { t.header->bvQuantFactor = 1e30f; },
         "tile quantization out of range"},
        {"NaN quantization", [](auto&, TileView t) { t.header->bvQuantFactor = std::nanf(""); },
         "tile quantization out of range"},
        {"inverted bounds", [](auto&, TileView t) { std::swap(t.header->bmin[0], t.header->bmax[0]); },
         "tile bounds inverted"},
        {"bounds beyond a level", [](auto&, TileView t) { t.header->bmax[1] = 3e37f; }, "tile bounds out of range"},
        {"negative climb", [](auto&, TileView t) { t.header->walkableClimb = -1; }, "tile agent sizes out of range"},
        {"infinite radius", [](auto&, TileView t) { t.header->walkableRadius = INFINITY; },
         "tile agent sizes out of range"},
        {"vertex far outside", [](auto&, TileView t) { t.verts[0] = 9e5f; }, "tile vertex outside its bounds"},
        {"tile width 3e-8", [](auto& b, TileView) { SetFloat(b, kTileWidth, 3e-8f); }, "bad mesh parameters"},
        {"tile height 0", [](auto& b, TileView) { SetFloat(b, kTileWidth + 4, 0); }, "bad mesh parameters"},
        // 14 tile bits and 20 polygon bits leave no room for the salt of a 32-bit reference.
        {"indices wider than a reference",
         [](auto& b, TileView) {
             // 9985 lies between 2^13 = 8192 and 2^14 = 16384 and so needs 14 bits. 786433 lies
             // between 2^19 = 524288 and 2^20 and needs 20. Together that is 34 bits.
             SetInt(b, kMaxTiles, 9985);
             SetInt(b, kMaxTiles + 4, 786433);
         },
         "bad mesh parameters"},
        {"negative cell size", [](auto& b, TileView) { SetFloat(b, kSettings, -0.3f); }, "bad settings"},
        {"slope over 90", [](auto& b, TileView) { SetFloat(b, kSettings + 5 * 4, 720); }, "bad settings"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::Deserialize(Edited(c.edit), &error), nullptr) << c.name;
        // Looks for the specific reason, so a case refused by some other check, for instance after
        // a shift in the layout, does not pass unnoticed.
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    // Unchanged, the same bytes load and answer.
    std::string error;
    // An empty edit still goes through the checksum rewrite, which shows that the refusals above
    // come from the edits and not from the way the bytes are rebuilt.
    auto mesh = NavMesh::Deserialize(Edited([](auto&, TileView) {}), &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(mesh->SamplePosition({0, 0, -9}, 2));
}

TEST(NavHostileFile, FilesThatAreNotFilesAreRefusedAtOnce) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time apart. Ids are reused, so the
    // directory is emptied before use.
    const fs::path dir = fs::temp_directory_path() / ("ih_nav_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::mkfifo((dir / "pipe.navmesh").c_str(), 0644);
    // The target is relative to the link's own directory, so the link points at itself and can
    // never be resolved.
    fs::create_symlink("loop.navmesh", dir / "loop.navmesh");
    std::string error;
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // The loader has to look at the kind of file first, or this test would hang instead of
    // failing.
    EXPECT_EQ(NavMesh::Load((dir / "pipe.navmesh").string(), &error), nullptr);
    EXPECT_EQ(error, "cannot read " + (dir / "pipe.navmesh").string() + ": not a regular file (a FIFO)");
    EXPECT_EQ(NavMesh::Load((dir / "loop.navmesh").string(), &error), nullptr);
    EXPECT_NE(error.find("a symlink loop"), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ih

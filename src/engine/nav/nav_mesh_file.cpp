// Saving and loading navigation meshes. Everything read is checked before Detour sees it:
// Detour trusts the counts in a tile header, so a bad one would make it read out of bounds.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/file_read.h"
#include "engine/nav/nav_file_format.h"
#include "engine/nav/nav_mesh.h"

namespace ih {
namespace {

// Load passes this limit of 2^31 bytes (2 GiB) to the file reader, so a larger file is refused
// before its contents reach the parser.
constexpr size_t kMaxFileSize = size_t(1) << 31;

// Rounds up to a multiple of four by adding 3 and clearing the two low bits: 5 gives 8, and 8
// stays 8. ValidTile needs the same padding Detour puts after each tile section, or its offsets
// would drift.
int Align4(int x) {
    return (x + 3) & ~3;
}

// Appends values back to back with no padding or field tags. The order of the Put calls is
// therefore the format, and Deserialize must read in exactly that order.
class Writer {
public:
    template <class T>
    void Put(const T& v) {
        // Copies the value's memory as it stands, in the machine's byte order, so T must be a
        // plain type without pointers.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutBytes(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<uint8_t> bytes;
};

// Reads forward through bytes it does not own, so the span has to outlive the reader and any
// pointer Take returns. A failed read leaves the position unchanged.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    template <class T>
    bool Get(T& v) {
        // Compares with what remains instead of testing pos_ + size, which could overflow. The
        // subtraction cannot wrap, because pos_ never passes the end.
        if (bytes_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    // Hands out a pointer into the buffer without copying, or null when fewer than n bytes remain.
    const uint8_t* Take(size_t n) {
        if (bytes_.size() - pos_ < n) return nullptr;
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Returns false so a check can report and leave in one statement. Callers that do not want the
// reason may pass null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// File bytes are not aligned for these types: copy them out.
template <class T>
std::vector<T> Array(const uint8_t* p, int n) {
    std::vector<T> v(n);
    if (n > 0) std::memcpy(v.data(), p, sizeof(T) * size_t(n));
    return v;
}

// Coordinates beyond this are not a level; keeping every float well inside it keeps Detour's
// arithmetic finite and its float-to-integer conversions in range.
constexpr float kMaxCoord = 1e6f;
// The smallest tile edge accepted: a query visits every tile its box touches, so tiles of a
// few nanometres would have it loop for minutes.
constexpr float kMinTileWidth = 0.25f;

bool InRange(float v, float lo, float hi) {
    return v >= lo && v <= hi;  // false for NaN
}

// Both limits are accepted. One NaN or infinity fails the whole array, since InRange is false for
// them with finite limits.
bool AllInRange(const float* v, int n, float lo, float hi) {
    for (int i = 0; i < n; ++i)
        if (!InRange(v[i], lo, hi)) return false;
    return true;
}

// A tile is checked in full before Detour sees it: Detour trusts every count, index and
// float of a tile, so the sizes it derives must add up to the data given, every index must
// point into its own array, every float must be finite and inside the tile's bounds (with a
// tile's width of slack), and every polygon must have a detail mesh with a boundary edge
// (Detour's closest-point search dereferences the nearest boundary edge it finds).
bool ValidTile(const uint8_t* data, int size, int x, int y, const dtNavMeshParams& params, std::string* why) {
    // The size test must come before the header copy, which would otherwise read past a short
    // tile.
    if (size < static_cast<int>(sizeof(dtMeshHeader))) return Fail(why, "tile smaller than header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return Fail(why, "tile has a wrong magic or version");
    // The position is stored twice, in the record before the tile and in the tile's own header,
    // and both must agree. Only layer 0 is accepted, as Serialize writes no layer.
    if (h.x != x || h.y != y || h.layer != 0) return Fail(why, "tile position mismatch");
    // The cap keeps the int arithmetic below from overflowing: 2^24 vertices of three 4-byte
    // floats take 201,326,592 bytes, well within an int.
    constexpr int kLimit = 1 << 24;
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount};
    for (int c : counts)
        if (c < 0 || c > kLimit) return Fail(why, "tile count out of range");
    // Off-mesh polygons would start at offMeshBase, after the ground polygons. With none allowed,
    // the base has to equal polyCount, and the size sum below needs no section for them.
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
        return Fail(why, "tile has off-mesh connections");
    // Polygons store vertex indices in 16 bits, hence the 0xffff limit. The detail mesh count must
    // match polyCount because the loop below reads details[i] for polygon i.
    if (h.polyCount < 1 || h.polyCount > params.maxPolys || h.vertCount < 3 || h.vertCount > 0xffff ||
        h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount || h.detailTriCount < 1)
        return Fail(why, "tile counts inconsistent");
    if (!AllInRange(h.bmin, 3, -kMaxCoord, kMaxCoord) || !AllInRange(h.bmax, 3, -kMaxCoord, kMaxCoord))
        return Fail(why, "tile bounds out of range");
    // Written as a negated <= so that a NaN would fail as well. Equal bounds are allowed, as on a
    // perfectly flat tile.
    for (int k = 0; k < 3; ++k)
        if (!(h.bmin[k] <= h.bmax[k])) return Fail(why, "tile bounds inverted");
    // The bounding-volume tree quantizes positions inside the bounds to 16 bits.
    if (!InRange(h.bvQuantFactor, 1e-6f, 1e6f)) return Fail(why, "tile quantization out of range");
    // The tile's extent times the factor must fit in 16 bits. At a factor of 4, for example, an
    // axis may span at most 65535 / 4 = 16383.75 units.
    for (int k = 0; k < 3; ++k)
        if (double(h.bmax[k] - h.bmin[k]) * h.bvQuantFactor > 65535.0)
            return Fail(why, "tile quantization out of range");
    if (!InRange(h.walkableClimb, 0, 1e4f) || !InRange(h.walkableHeight, 0, 1e4f) ||
        !InRange(h.walkableRadius, 0, 1e4f))
        return Fail(why, "tile agent sizes out of range");

    // The sections are sized in the order Detour lays them out in tile data: header, vertices,
    // polygons, links, detail meshes, detail vertices, detail triangles, tree. The pointer p walks
    // them in that order below, so a change here needs the same change there.
    const int headerSize = Align4(sizeof(dtMeshHeader));
    const int vertsSize = Align4(sizeof(float) * 3 * h.vertCount);
    const int polysSize = Align4(sizeof(dtPoly) * h.polyCount);
    const int linksSize = Align4(sizeof(dtLink) * h.maxLinkCount);
    const int detailMeshesSize = Align4(sizeof(dtPolyDetail) * h.detailMeshCount);
    const int detailVertsSize = Align4(sizeof(float) * 3 * h.detailVertCount);
    const int detailTrisSize = Align4(sizeof(unsigned char) * 4 * h.detailTriCount);
    const int bvTreeSize = Align4(sizeof(dtBVNode) * h.bvNodeCount);
    // Summed in 64 bits, so the total cannot wrap round to a matching size. It must equal the
    // given size exactly: spare bytes are refused just like missing ones.
    const int64_t total = int64_t(headerSize) + vertsSize + polysSize + linksSize +
                          detailMeshesSize + detailVertsSize + detailTrisSize + bvTreeSize;
    if (total != size) return Fail(why, "tile size does not match its header");

    // Vertices inside the bounds, give or take a tile.
    const float slack = std::max(params.tileWidth, params.tileHeight);
    // Coordinates are packed as xyz, so i % 3 picks the axis. With bounds 0 to 32 on an axis and
    // tiles 32 wide, values from -32 to 64 pass.
    auto inBounds = [&](const std::vector<float>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (!InRange(v[i], h.bmin[i % 3] - slack, h.bmax[i % 3] + slack)) return false;
        return true;
    };
    const uint8_t* p = data + headerSize;
    const std::vector<float> verts = Array<float>(p, 3 * h.vertCount);
    if (!inBounds(verts)) return Fail(why, "tile vertex outside its bounds");
    p += vertsSize;
    const std::vector<dtPoly> polys = Array<dtPoly>(p, h.polyCount);
    // Skips the link section unread, because Detour builds the links afresh when the tile is
    // added.
    p += polysSize + linksSize;
    const std::vector<dtPolyDetail> details = Array<dtPolyDetail>(p, h.detailMeshCount);
    p += detailMeshesSize;
    const std::vector<float> dverts = Array<float>(p, 3 * h.detailVertCount);
    if (!inBounds(dverts)) return Fail(why, "tile detail vertex outside its bounds");
    p += detailVertsSize;
    const uint8_t* dtris = p;
    p += detailTrisSize;

    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 ||
            poly.vertCount > DT_VERTS_PER_POLYGON)
            return Fail(why, "tile has a bad polygon");
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return Fail(why, "polygon vertex out of range");
            const unsigned short nei = poly.neis[j];
            // Neighbours are stored one-based, 0 meaning that no polygon lies across the edge.
            // With 10 polygons, 10 names the last one (index 9) and 11 is refused.
            if (nei && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return Fail(why, "polygon neighbour out of range");
            // An edge flagged DT_EXT_LINK borders another tile, and its low byte holds the side.
            // Accepted are 0 to 7, for the eight directions, and 0xff.
            if ((nei & DT_EXT_LINK) && (nei & 0xff) > 7 && (nei & 0xff) != 0xff)
                return Fail(why, "polygon border side out of range");
        }
        const dtPolyDetail& d = details[i];
        if (d.triCount < 1) return Fail(why, "polygon without detail triangles");
        // Widened to 64 bits before adding: a base of 4294967295 plus a count of 1 would wrap to 0
        // in 32 bits and pass the test.
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return Fail(why, "detail mesh out of range");
        bool boundary = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            // Each detail triangle takes four bytes: three vertex indices and one byte of edge
            // flags, read as tri[3] below.
            const uint8_t* tri = dtris + (d.triBase + t) * 4;
            for (int k = 0; k < 3; ++k) {
                // Indices below poly.vertCount name the polygon's own corners, and later ones its
                // extra detail vertices. A polygon with 6 corners and 2 detail vertices thus
                // accepts 0 to 7.
                if (tri[k] >= poly.vertCount + d.vertCount)
                    return Fail(why, "detail triangle out of range");
                boundary |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!boundary) return Fail(why, "detail mesh without a boundary edge");
    }
    // A leaf names a polygon; an inner node's escape index skips its subtree and must land
    // inside the tree (Detour walks node += escape).
    const std::vector<dtBVNode> nodes = Array<dtBVNode>(p, h.bvNodeCount);
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const dtBVNode& n = nodes[size_t(i)];
        // A negative i holds the escape distance: node 3 with -5 jumps to node 8. Landing exactly
        // on bvNodeCount is accepted, as that simply ends the walk.
        if (n.i >= h.polyCount || (n.i < 0 && int64_t(i) - int64_t(n.i) > h.bvNodeCount))
            return Fail(why, "bounding volume node out of range");
    }
    return true;
}

}  // namespace

// Builds the body first, because the header in front of it carries the body's checksum. Settings,
// mesh parameters and tiles go out in the order Deserialize reads them.
std::vector<uint8_t> NavMesh::Serialize() const {
    Writer body;
    const NavBuildSettings& s = settings_;
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                    s.agentMaxSlope, s.tileSize})
        body.Put(f);
    const dtNavMeshParams* params = mesh_->getParams();
    for (float f :
         {params->orig[0], params->orig[1], params->orig[2], params->tileWidth, params->tileHeight})
        body.Put(f);
    body.Put(static_cast<int32_t>(params->maxTiles));
    body.Put(static_cast<int32_t>(params->maxPolys));
    // The const pointer makes getTile below resolve to Detour's public const overload, as the
    // non-const one is private.
    const dtNavMesh* mesh = mesh_;
    // Must equal the number of tiles the loop writes: Deserialize reads exactly this many and then
    // insists on being at the end.
    body.Put(static_cast<uint32_t>(tileCount()));
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // Detour's tile array has a fixed number of slots, and a slot in use is one with a header.
        if (!tile || !tile->header) continue;
        body.Put(static_cast<int32_t>(tile->header->x));
        body.Put(static_cast<int32_t>(tile->header->y));
        body.Put(static_cast<uint32_t>(tile->dataSize));
        body.PutBytes(tile->data, tile->dataSize);
    }
    Writer out;
    // Header layout: magic at byte 0, version at 4, checksum at 8. The checksum covers only the
    // body, so the header checks in Deserialize stand on their own.
    out.PutBytes(reinterpret_cast<const uint8_t*>(navfile::kMagic), 4);
    out.Put(navfile::kVersion);
    out.Put(navfile::Checksum(body.bytes));
    out.PutBytes(body.bytes.data(), body.bytes.size());
    // The move is needed: returning a member of a local object would otherwise copy the whole
    // buffer.
    return std::move(out.bytes);
}

bool NavMesh::Save(const std::string& path, std::string* error) const {
    const std::vector<uint8_t> bytes = Serialize();
    // Write beside the target and rename, so a failed save leaves the old file intact.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return Fail(error, "cannot open " + tmp + " for writing");
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing brings out errors of buffered writes, such as a full disk, while the stream can
        // still be tested.
        f.flush();
        if (!f) {
            f.close();
            std::filesystem::remove(tmp);
            return Fail(error, "cannot write " + tmp);
        }
    }
    std::error_code ec;
    // The inner block has closed the stream by now, which matters on Windows, where an open file
    // generally cannot be renamed. The error_code form reports failure without throwing.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return Fail(error, "cannot replace " + path);
    }
    return true;
}

std::unique_ptr<NavMesh> NavMesh::Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    // A local string collects the reason, so the path can be put in front of it and a null error
    // needs no special care.
    std::string why;
    if (ReadRegularFile(path, bytes, why, kMaxFileSize) != FileRead::Ok) {
        Fail(error, "cannot read " + path + ": " + why);
        return nullptr;
    }
    auto mesh = Deserialize(bytes, &why);
    if (!mesh) Fail(error, path + ": " + why);
    return mesh;
}

std::unique_ptr<NavMesh> NavMesh::Deserialize(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        Fail(error, why);
        return nullptr;
    };
    // Has to come first: the magic, version and checksum are read below at fixed offsets without
    // further size checks.
    if (bytes.size() < navfile::kHeaderSize) return fail("too short for a navigation mesh");
    if (std::memcmp(bytes.data(), navfile::kMagic, 4) != 0) return fail("not a navigation mesh");
    uint32_t version;
    uint64_t checksum;
    std::memcpy(&version, bytes.data() + 4, 4);
    std::memcpy(&checksum, bytes.data() + 8, 8);
    // Tested before the checksum, so a file of another version is reported as such and not as
    // corrupt.
    if (version != navfile::kVersion)
        return fail("unsupported navigation mesh version " + std::to_string(version));
    const std::span<const uint8_t> body = bytes.subspan(navfile::kHeaderSize);
    if (navfile::Checksum(body) != checksum) return fail("checksum mismatch (corrupt file)");

    Reader r(body);
    NavBuildSettings s;
    float settings[7];
    for (float& v : settings)
        if (!r.Get(v)) return fail("truncated settings");
    // Values are judged by position: 0 and 1 are the cell sizes, which must be above zero, and 5
    // is the slope in degrees, at most 90. The others, tileSize included, may be zero.
    if (!AllInRange(settings, 7, 0, 1e4f) || !(settings[0] > 0) || !(settings[1] > 0) ||
        settings[5] > 90)
        return fail("bad settings");
    s.cellSize = settings[0];
    s.cellHeight = settings[1];
    s.agentRadius = settings[2];
    s.agentHeight = settings[3];
    s.agentMaxClimb = settings[4];
    s.agentMaxSlope = settings[5];
    s.tileSize = settings[6];

    dtNavMeshParams params{};
    int32_t maxTiles, maxPolys;
    uint32_t tileCount;
    if (!r.Get(params.orig[0]) || !r.Get(params.orig[1]) || !r.Get(params.orig[2]) ||
        !r.Get(params.tileWidth) || !r.Get(params.tileHeight) || !r.Get(maxTiles) ||
        !r.Get(maxPolys) || !r.Get(tileCount))
        return fail("truncated mesh parameters");
    // These limits also bound what init allocates from the file's numbers: at most 16384 tile
    // slots. A tile count above the slots is refused before any tile is read.
    if (!AllInRange(params.orig, 3, -kMaxCoord, kMaxCoord) ||
        !InRange(params.tileWidth, kMinTileWidth, kMaxCoord) ||
        !InRange(params.tileHeight, kMinTileWidth, kMaxCoord) || maxTiles < 1 ||
        maxPolys < 1 || maxTiles > (1 << 14) || maxPolys > (1 << 20) ||
        tileCount > uint32_t(maxTiles))
        return fail("bad mesh parameters");
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;

    dtNavMesh* raw = dtAllocNavMesh();
    if (!raw) return fail("out of memory");
    // Frees the mesh, with the tiles added so far, on each early return below.
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(raw, dtFreeNavMesh);
    // Can still fail for values within the limits: with 32-bit references Detour packs salt, tile
    // and polygon index together and refuses a pair that leaves too few salt bits.
    if (dtStatusFailed(mesh->init(&params))) return fail("bad mesh parameters");
    for (uint32_t i = 0; i < tileCount; ++i) {
        int32_t x, y;
        uint32_t size;
        if (!r.Get(x) || !r.Get(y) || !r.Get(size)) return fail("truncated tile header");
        const uint8_t* src = r.Take(size);
        if (!src) return fail("truncated tile data");
        std::string why;
        // The size is compared with INT32_MAX first, so the cast to int in the ValidTile call
        // cannot turn negative.
        if (size > uint32_t(INT32_MAX) ||
            !ValidTile(src, static_cast<int>(size), x, y, params, &why))
            return fail("tile " + std::to_string(i) + ": " + why);
        // The tile needs its own copy, as the input span belongs to the caller. It must come from
        // dtAlloc, because DT_TILE_FREE_DATA makes the mesh release it with Detour's own free
        // function.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, src, size);
        if (dtStatusFailed(
                mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile is still owned here, since the mesh takes over the data only when
            // addTile succeeds.
            dtFree(data);
            return fail("tile " + std::to_string(i) + " rejected (duplicate or no room)");
        }
    }
    if (!r.AtEnd()) return fail("trailing bytes after the last tile");
    // Releasing is right even if Adopt fails, because it takes ownership in either case.
    return Adopt(mesh.release(), s, error);
}

}  // namespace ih

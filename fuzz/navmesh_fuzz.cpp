// Navigation mesh files from any bytes. The checksum is set right first, so that mutations
// reach the tile checks rather than stopping at a checksum mismatch; a mesh that loads must
// answer queries anywhere in and around its tiles without a fault.
#include <DetourNavMesh.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <vector>

#include "engine/nav/nav_file_format.h"
#include "engine/nav/nav_mesh.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (spdlog::set_level(spdlog::level::off), true);
    (void)quiet;
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= ih::navfile::kHeaderSize) {
        const uint64_t sum = ih::navfile::Checksum(std::span<const uint8_t>(bytes).subspan(ih::navfile::kHeaderSize));
        std::memcpy(bytes.data() + 8, &sum, sizeof sum);
    }
    std::string error;
    auto mesh = ih::NavMesh::Deserialize(bytes, &error);
    if (!mesh) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::vector<glm::vec3> points;
    const dtNavMesh* d = mesh->Detour();
    for (int i = 0; i < d->getMaxTiles() && points.size() < 12; ++i) {
        const dtMeshTile* t = d->getTile(i);
        if (!t || !t->header) continue;
        const glm::vec3 lo(t->header->bmin[0], t->header->bmin[1], t->header->bmin[2]);
        const glm::vec3 hi(t->header->bmax[0], t->header->bmax[1], t->header->bmax[2]);
        points.push_back(lo);
        points.push_back(hi);
        points.push_back((lo + hi) * 0.5f);
        if (t->header->vertCount > 0) points.push_back({t->verts[0], t->verts[1], t->verts[2]});
    }
    uint32_t state = 1;
    const ih::NavRandomFn random = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24);
    };
    std::vector<glm::vec3> path;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec3& a = points[i];
        const glm::vec3& b = points[(i + 1) % points.size()];
        (void)mesh->SamplePosition(a, 5);
        (void)mesh->RandomPointInRadius(a, 5, random);
        bool partial = false;
        (void)mesh->FindPath(a, b, path, &partial);
        (void)mesh->PathLength(a, b);
    }
    return 0;
}

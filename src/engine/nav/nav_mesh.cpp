/*
 * Answers questions about a Detour navigation mesh: nearest point, random point, distance to a
 * wall, path and path length. Adopt takes the mesh, creates the query object, sizes the buffers
 * and labels connected polygons as islands. Queries first snap their input to a polygon through
 * NearestPoly, where reference 0 means nothing was found. The query object and the path buffers
 * are reused from call to call, so calls on one NavMesh must not overlap between threads.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <type_traits>

namespace ih {
namespace {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "path_ stores 32-bit refs");

constexpr int kQueryNodes = 4096;
// A longer path is cut to its first 2048 polygons by Detour, and FindPath then reports it as
// partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kRandomTries = 16;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Detour wants a plain function pointer for random numbers.
thread_local const NavRandomFn* tRandom = nullptr;
// Callable only while tRandom is set. Detour expects a number in [0, 1), so 1 or more becomes the
// largest float below 1.
float RandomTrampoline() {
    const float r = (*tRandom)();
    if (!(r >= 0.0f)) return 0.0f;  // also NaN
    return std::min(r, 0.99999994f);
}

}  // namespace

// The query keeps a pointer to the mesh, so it goes first. Either may be null after a failed
// Adopt; Detour's free functions accept that.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::Adopt(dtNavMesh* mesh, const NavBuildSettings& settings,
                                        std::string* error) {
    std::unique_ptr<NavMesh> nav(new NavMesh());
    // From here the mesh belongs to `nav`: a failure below frees it too, so the caller must not
    // free it again.
    nav->mesh_ = mesh;
    nav->settings_ = settings;
    nav->filter_ = std::make_unique<dtQueryFilter>();
    nav->query_ = dtAllocNavMeshQuery();
    if (!mesh || !nav->query_ || dtStatusFailed(nav->query_->init(mesh, kQueryNodes))) {
        if (error) *error = "navigation query could not be created";
        return nullptr;
    }
    nav->path_.resize(kMaxPathPolys);
    nav->corners_.resize(kMaxPathPolys * 3);
    nav->ComputeIslands();
    return nav;
}

int NavMesh::tileCount() const {
    int n = 0;
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
        // dtNavMesh's non-const getTile is private, hence the cast to reach the public const one.
        // Slots without a header hold no tile.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
        if (tile && tile->header) ++n;
    }
    return n;
}

int NavMesh::polyCount() const {
    int n = 0;
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// Flood fill over polygon links; islands are numbered from 1 in tile order.
void NavMesh::ComputeIslands() {
    const dtNavMesh* mesh = mesh_;
    islands_.assign(mesh->getMaxTiles(), {});
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // 0 marks a polygon not yet visited. The outer array has an entry for empty slots too, so
        // a decoded tile index can be used directly.
        if (tile && tile->header) islands_[i].assign(tile->header->polyCount, 0);
    }
    uint32_t next = 0;
    std::vector<dtPolyRef> stack;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            if (islands_[i][p]) continue;
            const uint32_t island = ++next;
            // Polygons are numbered when pushed, not when popped, so none enters the stack twice.
            // With A linked to B and C apart, A and B get 1, B is then skipped as a seed, and C
            // gets 2.
            islands_[i][p] = island;
            stack.push_back(base | static_cast<dtPolyRef>(p));
            while (!stack.empty()) {
                const dtPolyRef ref = stack.back();
                stack.pop_back();
                const dtMeshTile* t = nullptr;
                const dtPoly* poly = nullptr;
                mesh->getTileAndPolyByRefUnsafe(ref, &t, &poly);
                for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = t->links[l].next) {
                    const dtPolyRef nei = t->links[l].ref;
                    unsigned int salt, it, ip;
                    mesh->decodePolyId(nei, salt, it, ip);
                    if (islands_[it][ip]) continue;
                    islands_[it][ip] = island;
                    stack.push_back(nei);
                }
            }
        }
    }
}

uint32_t NavMesh::Island(uint64_t polyRef) const {
    const dtPolyRef ref = static_cast<dtPolyRef>(polyRef);
    // Returns 0, which is no island's number, for a stale or foreign reference; the check also
    // keeps the indices below in range. The labels describe the tiles present when ComputeIslands
    // ran, so a change of tiles needs a new run.
    if (!mesh_->isValidPolyRef(ref)) return 0;
    unsigned int salt, it, ip;
    mesh_->decodePolyId(ref, salt, it, ip);
    return islands_[it][ip];
}

uint64_t NavMesh::NearestPoly(const glm::vec3& point, const glm::vec3& halfExtents,
                              glm::vec3* nearest) const {
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reads three floats from each address, relying on glm::vec3 storing x, y and z in a
    // row. It also succeeds when the box holds no polygon, leaving ref at 0; `nearest` is then not
    // written.
    if (dtStatusFailed(query_->findNearestPoly(&point.x, &halfExtents.x, filter_.get(), &ref, pt)))
        return 0;
    if (ref && nearest) *nearest = glm::vec3(pt[0], pt[1], pt[2]);
    return ref;
}

std::optional<glm::vec3> NavMesh::SamplePosition(const glm::vec3& point, float maxDistance) {
    // The negated comparison also refuses NaN. For a maxDistance of 2, the corners of the search
    // box are about 3.46 away.
    if (!Finite(point) || !(maxDistance >= 0.0f) || !std::isfinite(maxDistance))
        return std::nullopt;
    glm::vec3 nearest;
    if (!NearestPoly(point, glm::vec3(maxDistance), &nearest)) return std::nullopt;
    // The search box reaches farther than maxDistance along its diagonals.
    if (glm::distance(nearest, point) > maxDistance) return std::nullopt;
    return nearest;
}

std::optional<glm::vec3> NavMesh::RandomPointInRadius(const glm::vec3& centre, float radius,
                                                      const NavRandomFn& random) {
    if (!Finite(centre) || !(radius > 0.0f) || !std::isfinite(radius) || !random)
        return std::nullopt;
    glm::vec3 start;
    // The box is at least extents_.y high each way, so a small radius still finds ground somewhat
    // above or below the centre.
    const dtPolyRef startRef = static_cast<dtPolyRef>(
        NearestPoly(centre, glm::vec3(radius, std::max(radius, extents_.y), radius), &start));
    if (!startRef) return std::nullopt;
    // Restored after the loop, so a `random` callback that itself calls RandomPointInRadius on
    // this thread leaves the outer call's generator in place.
    const NavRandomFn* saved = tRandom;
    tRandom = &random;
    std::optional<glm::vec3> result;
    // Detour picks a random polygon touching the circle, then a point in it: that point may
    // lie outside the circle, so retry a few times.
    for (int i = 0; i < kRandomTries && !result; ++i) {
        dtPolyRef ref = 0;
        float pt[3];
        if (dtStatusFailed(query_->findRandomPointAroundCircle(
                startRef, &centre.x, radius, filter_.get(), RandomTrampoline, &ref, pt)))
            break;
        // Measured across the ground, ignoring height: with radius 5 an offset of (4, 9, 2) passes
        // as 20 <= 25, while (4, 0, 4) gives 32 and is tried again. After 16 misses the result is
        // empty.
        const float dx = pt[0] - centre.x, dz = pt[2] - centre.z;
        if (dx * dx + dz * dz <= radius * radius) result = glm::vec3(pt[0], pt[1], pt[2]);
    }
    tRandom = saved;
    return result;
}

std::optional<float> NavMesh::DistanceToWall(const glm::vec3& point, float maxRadius) {
    if (!Finite(point) || !(maxRadius > 0.0f) || !std::isfinite(maxRadius)) return std::nullopt;
    glm::vec3 start;
    const dtPolyRef ref = static_cast<dtPolyRef>(NearestPoly(point, extents_, &start));
    if (!ref) return std::nullopt;
    float dist = 0, hit[3], normal[3];
    // The distance runs from the snapped point, not from `point` itself.
    if (dtStatusFailed(query_->findDistanceToWall(ref, &start.x, maxRadius, filter_.get(), &dist,
                                                  hit, normal)))
        return std::nullopt;
    // With no wall in reach Detour returns the root of the squared radius, which rounding may
    // leave just above maxRadius.
    return std::min(dist, maxRadius);
}

bool NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to,
                       std::vector<glm::vec3>& straightPath, bool* partial) {
    // Cleared before any check, so a failed call leaves no corners of an earlier path behind.
    straightPath.clear();
    if (partial) *partial = false;
    if (!Finite(from) || !Finite(to)) return false;
    glm::vec3 start, end;
    const dtPolyRef startRef = static_cast<dtPolyRef>(NearestPoly(from, extents_, &start));
    const dtPolyRef endRef = static_cast<dtPolyRef>(NearestPoly(to, extents_, &end));
    if (!startRef || !endRef) return false;

    int npath = 0;
    const dtStatus status = query_->findPath(startRef, endRef, &start.x, &end.x, filter_.get(),
                                             path_.data(), &npath, kMaxPathPolys);
    if (dtStatusFailed(status) || npath == 0) return false;
    // When the goal can't be reached, findPath still succeeds and ends at the polygon it found
    // closest to it, so the last polygon tells whether the path is complete.
    const bool isPartial = path_[npath - 1] != endRef;
    if (isPartial) {
        // Aim at the point of the last polygon nearest to the goal.
        float closest[3];
        if (dtStatusFailed(query_->closestPointOnPoly(path_[npath - 1], &end.x, closest, nullptr)))
            return false;
        end = glm::vec3(closest[0], closest[1], closest[2]);
    }
    int ncorners = 0;
    // Pulls the polygon corridor tight into corner points, from the snapped start to `end`, which
    // for a partial path is the point set above.
    if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, path_.data(), npath,
                                                corners_.data(), nullptr, nullptr, &ncorners,
                                                kMaxPathPolys)))
        return false;
    straightPath.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i)
        straightPath.emplace_back(corners_[i * 3], corners_[i * 3 + 1], corners_[i * 3 + 2]);
    if (partial) *partial = isPartial;
    return true;
}

std::optional<float> NavMesh::PathLength(const glm::vec3& from, const glm::vec3& to) {
    std::vector<glm::vec3>& corners = lengthPath_;
    bool partial = false;
    // A partial path would give the length to some other point, so it counts as no path. The
    // corners go to a member buffer to reuse its memory.
    if (!FindPath(from, to, corners, &partial) || partial) return std::nullopt;
    float length = 0.0f;
    // Corners (0,0,0), (3,0,4) and (3,0,10) give 5 + 6 = 11; a single corner gives 0.
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace ih

#pragma once
// A baked, tiled navigation mesh and its queries (nearest point, random point, paths).
// Queries reuse internal buffers: one thread at a time.
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/nav_build_settings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace ih {

class World;

// Uniform in [0, 1); supplied by the caller so results are reproducible.
using NavRandomFn = std::function<float()>;

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Takes ownership of a Detour mesh (tiles added, each owning its data), also on failure.
    static std::unique_ptr<NavMesh> Adopt(dtNavMesh* mesh, const NavBuildSettings& settings,
                                          std::string* error);

    // Own binary format: header with magic, version and checksum, the settings, then tiles.
    // A truncated or corrupt file is an error, never a crash.
    bool Save(const std::string& path, std::string* error) const;
    static std::unique_ptr<NavMesh> Load(const std::string& path, std::string* error);
    std::vector<uint8_t> Serialize() const;
    static std::unique_ptr<NavMesh> Deserialize(std::span<const uint8_t> bytes, std::string* error);

    const NavBuildSettings& Settings() const { return settings_; }
    int tileCount() const;
    int polyCount() const;

    // Nearest point on the mesh no farther than maxDistance.
    std::optional<glm::vec3> SamplePosition(const glm::vec3& point, float maxDistance);
    // A random point on the mesh within radius (on the ground plane) of centre, reachable
    // from the mesh point nearest to centre.
    std::optional<glm::vec3> RandomPointInRadius(const glm::vec3& centre, float radius,
                                                 const NavRandomFn& random);
    // How far `point` (its nearest mesh point) lies from the mesh's edge, up to maxRadius;
    // nothing when it is off the mesh.
    std::optional<float> DistanceToWall(const glm::vec3& point, float maxRadius);
    // Corners of the shortest path. When `to` cannot be reached the path ends at the nearest
    // reachable point and *partial is set. False when either end is off the mesh.
    bool FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& straightPath,
                  bool* partial = nullptr);
    // Length of the full path; nothing when `to` cannot be reached.
    std::optional<float> PathLength(const glm::vec3& from, const glm::vec3& to);

    // The same on the navigation mesh of a world (NavSystem); nothing when it has none. The
    // random point draws from the world's generator.
    static std::optional<glm::vec3> SamplePosition(World& world, const glm::vec3& point, float maxDistance);
    static std::optional<glm::vec3> RandomPointInRadius(World& world, const glm::vec3& centre, float radius);
    static std::optional<float> PathLength(World& world, const glm::vec3& from, const glm::vec3& to);

    // Half extents of the box FindPath and PathLength search for their end points.
    void SetQueryExtents(const glm::vec3& halfExtents) { extents_ = halfExtents; }
    const glm::vec3& QueryExtents() const { return extents_; }

    // Connected part of the mesh a polygon belongs to (0 for an invalid polygon). Two
    // polygons are mutually reachable exactly when their islands are equal.
    uint32_t Island(uint64_t polyRef) const;

    // For debug drawing and tools that need Detour itself.
    dtNavMesh* Detour() { return mesh_; }
    const dtNavMesh* Detour() const { return mesh_; }

private:
    NavMesh() = default;
    void ComputeIslands();
    uint64_t NearestPoly(const glm::vec3& point, const glm::vec3& halfExtents,
                         glm::vec3* nearest) const;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavBuildSettings settings_;
    glm::vec3 extents_{2.0f, 4.0f, 2.0f};
    std::vector<std::vector<uint32_t>> islands_;  // by tile index, then poly index
    std::vector<uint32_t> path_;                  // polygon refs
    std::vector<float> corners_;                  // xyz per straight path corner
    std::vector<glm::vec3> lengthPath_;
};

}  // namespace ih

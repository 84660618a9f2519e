#pragma once
// The navigation of one world: the scene's mesh and one crowd for every agent.
//
// The mesh is made when a scene's objects exist: at the first frame after InstallNav, after a
// scene switch (another scene name or index, or a new NavMeshSettings), before a query or a
// destination needs it, or on Rebake(). It comes from the scene's NavMeshSettings.bakedFile
// when set (a bad file is an error and the scene is baked instead), else it is baked from the
// static colliders (nav_scene_geometry.h). A scene without walkable geometry has no mesh: one
// warning, and agents stand. After the behaviours' per-frame hooks one crowd update moves all
// agents, then each agent moves its entity (nav_agent.h).
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dense_list.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace ih {

class NavMeshAgent;

class NavSystem : public System {
public:
    explicit NavSystem(std::filesystem::path contentFolder = {});
    ~NavSystem() override;
    static NavSystem* Of(World& w) { return w.GetSystem<NavSystem>(); }

    // Makes the mesh now from the current scene; agents rejoin where their entities are and
    // keep their destinations. False when the scene has no mesh.
    bool Rebake();
    // The mesh, made first if the scene changed since; null when the scene has none.
    NavMesh* mesh();
    NavCrowd* crowd() { return crowd_.get(); }
    // Writes the current mesh for a scene's bakedFile.
    bool SaveMesh(const std::filesystem::path& file, std::string* error);
    const std::filesystem::path& contentFolder() const { return contentFolder_; }
    int agentCount() const { return int(agents_.size()); }
    // The crowd's focus (NavCrowd::SetFocus) for the next updates, kept across rebakes; the
    // game sets it where the player is. nullopt: none.
    void SetFocus(std::optional<Vec3> point, float radius) {
        focus_ = point;
        focusRadius_ = radius;
    }

    void OnFrameBegin() override;
    void OnFrame() override;

private:
    friend class NavMeshAgent;
    friend class NavMeshSettings;
    friend NavSystem* InstallNav(World& w, std::filesystem::path contentFolder);
    bool Stale() const;
    void Enter(NavMeshAgent* a);
    void Leave(NavMeshAgent* a);
    void Join(NavMeshAgent& a);
    void Place(NavMeshAgent& a, float dt);
    std::unique_ptr<NavMesh> MakeMesh();

    std::filesystem::path contentFolder_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;  // declared after the mesh: goes first
    DenseList<NavMeshAgent*> agents_;
    bool dirty_ = true;
    std::string bakedScene_;
    int bakedIndex_ = -1;
    std::optional<Vec3> focus_;
    float focusRadius_ = 0;
};

// Adds the navigation system (once; later calls return it). A scene's bakedFile is read
// under contentFolder.
NavSystem* InstallNav(World& w, std::filesystem::path contentFolder = {});

}  // namespace ih

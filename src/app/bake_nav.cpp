/*
 * Bakes navigation meshes ahead of time and writes them into the content folder. For each scene
 * BakeNavCommand creates a new host, BakeSceneNavMesh loads the scene and bakes into that host's
 * NavSystem, and the mesh is saved from there, so the host must live until the save is done. A
 * scene that fails to bake or save does not stop the ones after it; the errors are gathered and
 * reported together at the end.
 */
#include "app/bake_nav.h"

#include <unistd.h>

#include <iostream>

#include "app/launch.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/nav/nav_system.h"

namespace ih {

namespace fs = std::filesystem;

bool BakeSceneNavMesh(Host& host, const std::string& scene, std::string& bakedFile, std::vector<std::string>& errors) {
    if (!host.scenes().LoadNow(scene, errors)) return false;
    World& w = host.world();
    NavMeshSettings* settings = w.FindObjectOfType<NavMeshSettings>();
    if (!settings || settings->bakedFile.empty()) {
        errors.push_back("scene \"" + scene + "\" names no navigation mesh file (NavMeshSettings.bakedFile)");
        return false;
    }
    bakedFile = settings->bakedFile;
    NavSystem* nav = NavSystem::Of(w);
    if (!nav) {
        errors.push_back("the run has no navigation");
        return false;
    }
    // Baked as the first frame would bake it, with the file out of the way.
    settings->bakedFile.clear();
    const bool baked = nav->Rebake();
    // Put back whether or not the bake worked, so the loaded settings name their file again.
    settings->bakedFile = bakedFile;
    if (!baked) errors.push_back("scene \"" + scene + "\" has nothing to bake");
    return baked;
}

int BakeNavCommand(const std::string& content, const std::vector<std::string>& scenes) {
    InstallLog("warning");
    std::vector<std::string> errors;
    if (scenes.empty()) return FailWith({"usage: ironhawk bake-nav [--content DIR] SCENE..."});
    // A scratch data folder: baking plays nothing and stores nothing.
    const fs::path data = fs::temp_directory_path() / ("ih_bake_nav_" + std::to_string(::getpid()));
    HostOptions o;
    o.content = content;
    o.data = data;
    o.keepTrace = false;
    int status = 0;
    for (const std::string& scene : scenes) {
        // Emptied before each host is created, so no scene starts with data stored while an
        // earlier one was loaded. The process id in the folder's name keeps two bakes running at
        // once apart.
        fs::remove_all(data);
        fs::create_directories(data);
        auto host = Host::Create(o, errors);
        if (!host) break;
        std::string file;
        if (!BakeSceneNavMesh(*host, scene, file, errors)) {
            status = 1;
            continue;
        }
        const fs::path target = fs::path(content) / file;
        // With an error code passed, a folder that cannot be made does not throw and end the whole
        // batch.
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::string error;
        if (!NavSystem::Of(host->world())->SaveMesh(target, &error)) {
            errors.push_back(target.string() + ": " + error);
            status = 1;
            continue;
        }
        std::cout << scene << ": " << target.string() << " (" << fs::file_size(target) << " bytes)\n";
    }
    fs::remove_all(data);
    if (!errors.empty()) return FailWith(errors);
    return status;
}

}  // namespace ih

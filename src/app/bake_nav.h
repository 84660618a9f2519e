#pragma once
// The designer's tool for a scene's navigation mesh file: the scene is loaded as a run loads
// it, its mesh baked from its colliders (never read from the file), and written where its
// NavMeshSettings.bakedFile points under the content folder. Runs then load the file instead
// of baking at their first frame.
#include <filesystem>
#include <string>
#include <vector>

#include "app/host.h"

namespace ih {

// Loads `scene` into the host and bakes its mesh (the host's NavSystem holds it, for SaveMesh);
// the scene's bakedFile (relative to the content folder) goes to `bakedFile`. False with a
// reason in `errors`.
bool BakeSceneNavMesh(Host& host, const std::string& scene, std::string& bakedFile, std::vector<std::string>& errors);

// ironhawk bake-nav [--content DIR] SCENE...: rewrites each scene's bakedFile.
int BakeNavCommand(const std::string& content, const std::vector<std::string>& scenes);

}  // namespace ih

#pragma once
// A model as the window draws it: a node tree (names, rest transforms) and one vertex list in
// which every vertex names the node it moves with, so one instanced draw per model draws every
// copy with its own pose. Read from glTF 2.0 (.gltf with its buffers, or .glb): triangle
// primitives, positions, normals (flat ones made when missing), COLOR_0 times the material's
// base colour; an emissive material draws unlit (lit windows). Textures are not read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ih {

struct ModelNode {
    std::string name;
    int parent = -1;  // index of an earlier node, -1 for a root
    Vec3 translation{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    glm::mat4 Local() const;
};

struct ModelVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Color color;
    float emissive = 0;  // 1: drawn in its colour whatever the light
    uint32_t node = 0;   // index into nodes
};

struct ModelData {
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    Vec3 boundsMin{0}, boundsMax{0};  // of the rest pose, in model space

    // Rest-pose model-space matrix of every node.
    void RestPose(std::vector<glm::mat4>& out) const;
    int FindNode(std::string_view name) const;
};

// Caps that keep a hostile file from taking the machine: beyond them a model is refused.
constexpr size_t kMaxModelFileBytes = size_t(64) << 20;
constexpr size_t kMaxModelNodes = 256;
constexpr size_t kMaxModelVertices = size_t(1) << 20;

// Reads a .glb or .gltf (by its first bytes, not its name). False with a message naming what
// is wrong; `out` is then empty. External buffers must lie in the model's folder.
bool LoadModelFile(const std::filesystem::path& file, ModelData& out, std::string* error);
// The same from bytes already read; `folder` is where external buffers are looked for.
bool LoadModelBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& folder, ModelData& out,
                    std::string* error);

}  // namespace ih

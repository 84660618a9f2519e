#pragma once
// The models a window has read, by file name under the content folder: each file is read once,
// when first drawn; one that cannot be read is logged once with the reason and drawn as the
// shapes it replaces from then on. CollectModels gathers what to draw this frame.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/model_data.h"

namespace ih {

class Entity;
class World;

class ModelLibrary {
public:
    explicit ModelLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
    // The model's index, or -1 when the file is missing, broken or outside the content folder.
    int Get(const std::string& file);
    const ModelData& model(int index) const { return *models_[size_t(index)]; }
    const std::string& file(int index) const { return files_[size_t(index)]; }
    int count() const { return int(models_.size()); }
    // The reason a file was refused (empty when it loaded or was never asked for).
    std::string ErrorOf(const std::string& file) const;

private:
    std::filesystem::path root_;
    std::unordered_map<std::string, int> byFile_;  // -1: refused
    std::unordered_map<std::string, std::string> errors_;
    std::vector<std::unique_ptr<ModelData>> models_;
    std::vector<std::string> files_;
};

struct ModelInstance {
    Color tint;
    float flash = 0;
    Vec3 center{0};  // world bounding sphere
    float radius = 0;
};

struct ModelBatch {
    std::vector<ModelInstance> instances;
    std::vector<glm::mat4> nodes;  // world matrices, the model's node count per instance
};

struct ModelList {
    std::vector<ModelBatch> byModel;  // indexed like the library
    std::unordered_set<const Entity*> hidden;  // whose shapes a drawn model replaces
    void Clear() {
        for (auto& b : byModel) b.instances.clear(), b.nodes.clear();
        hidden.clear();
    }
    size_t size() const {
        size_t n = 0;
        for (auto& b : byModel) n += b.instances.size();
        return n;
    }
};

// Every enabled model renderer on an active entity whose file reads, posed; `out` is cleared.
void CollectModels(World& w, ModelLibrary& lib, ModelList& out);

}  // namespace ih

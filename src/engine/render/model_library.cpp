/*
 * Turns file names into loaded models and gathers what is drawn with them in a frame.
 * CollectModels walks the live, active entities, asks ModelLibrary::Get for each renderer's model
 * index, poses the nodes and appends an instance with its matrices to that model's batch. One
 * index serves throughout: it addresses the library's models and files as well as the list's
 * byModel. Entities go into `hidden` only once their model has loaded, so a refused file leaves
 * their shapes alone.
 */
#include "engine/render/model_library.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/model_pose.h"
#include "engine/render/model_renderer.h"

namespace ih {

namespace fs = std::filesystem;

int ModelLibrary::Get(const std::string& file) {
    if (auto it = byFile_.find(file); it != byFile_.end()) return it->second;
    auto refuse = [&](const std::string& why) {
        log::Error("model \"{}\": {}; its shapes are drawn instead", file, why);
        errors_[file] = why;
        byFile_[file] = -1;
        return -1;
    };
    const fs::path rel = fs::path(file).lexically_normal();
    // Tested before the path is looked into: an empty path has no first part for *rel.begin() to
    // read.
    if (file.empty()) return refuse("no file given");
    // Normalizing has folded the inner dots, so the first part tells enough: "models/../../x"
    // became "../x" and is refused, "models/../x" became "x" and passes.
    if (rel.is_absolute() || rel.has_root_name() || *rel.begin() == "..") return refuse("the file is outside the content folder");
    auto m = std::make_unique<ModelData>();
    std::string error;
    if (!LoadModelFile(root_ / rel, *m, &error)) return refuse(error);
    const int index = int(models_.size());
    models_.push_back(std::move(m));
    files_.push_back(file);
    byFile_[file] = index;
    return index;
}

std::string ModelLibrary::ErrorOf(const std::string& file) const {
    auto it = errors_.find(file);
    return it == errors_.end() ? std::string() : it->second;
}

namespace {

void HideTree(const Entity* e, std::unordered_set<const Entity*>& hidden) {
    hidden.insert(e);
    for (const Entity* c : e->children()) HideTree(c, hidden);
}

}  // namespace

void CollectModels(World& w, ModelLibrary& lib, ModelList& out) {
    out.Clear();
    std::vector<glm::mat4> pose;
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            auto* mr = dynamic_cast<ModelRenderer*>(c.get());
            if (!mr || !mr->IsAlive() || !mr->enabled()) continue;
            const int id = lib.Get(mr->model);
            if (id < 0) continue;
            // Get may just have added a model, so id can lie past the end. Growing must come
            // before the reference `b` is taken, as a resize can move the batches.
            if (out.byModel.size() < size_t(lib.count())) out.byModel.resize(size_t(lib.count()));
            const ModelData& md = lib.model(id);
            PoseInput in;
            in.state = mr->PoseState(in.stateTime);
            in.travelled = mr->Travel(e->position());
            PoseModel(md, in, pose);
            const glm::mat4 place = e->localToWorld() * mr->Placement();
            ModelBatch& b = out.byModel[size_t(id)];
            for (const glm::mat4& n : pose) b.nodes.push_back(place * n);
            ModelInstance inst;
            inst.tint = mr->DrawTint();
            inst.flash = mr->FlashAmount();
            const Vec3 mid = (md.boundsMin + md.boundsMax) * 0.5f;
            inst.center = Vec3(place * Vec4(mid, 1));
            // The longest of the three axes after scaling, so a model stretched by 1, 3, 1 gets a
            // sphere sized for 3.
            const float s = std::max({glm::length(Vec3(place[0])), glm::length(Vec3(place[1])), glm::length(Vec3(place[2]))});
            // Posed limbs reach a little past the rest bounds.
            inst.radius = glm::length(md.boundsMax - md.boundsMin) * 0.5f * s * 1.25f;
            b.instances.push_back(inst);
            out.hidden.insert(e);
            for (const Entity* child : e->children())
                if (std::find(mr->replaces.begin(), mr->replaces.end(), child->name()) != mr->replaces.end())
                    HideTree(child, out.hidden);
        }
    }
}

}  // namespace ih

// Copies of templates and live entities: the hierarchy's scene-set fields, with references
// inside the hierarchy re-pointed to the copies; references outside it stay. Runtime fields
// start at their defaults. The copy's hooks run once every field is set.
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

namespace {
struct CopyJob {
    const Component* from;
    Component* to;
};

Entity* CloneTree(World& w, const Entity& src, Entity* parent, CopyContext& ctx, std::vector<CopyJob>& jobs) {
    Entity* e = w.CreateEntity(src.name(), parent);
    e->SetTag(src.tag());
    e->SetLayer(src.layer());
    e->SetActive(src.activeSelf());
    e->SetLocalPosition(src.localPosition());
    e->SetLocalRotation(src.localRotation());
    e->SetLocalScale(src.localScale());
    ctx.map[&src] = e;
    for (auto& c : src.components()) {
        if (!c->IsAlive()) continue;
        Component* copy = e->AddComponent(c->Type());
        if (!copy) continue;
        copy->SetEnabled(c->enabled());
        ctx.map[c.get()] = copy;
        jobs.push_back({c.get(), copy});
    }
    for (Entity* child : src.children())
        if (child->IsAlive()) CloneTree(w, *child, e, ctx, jobs);
    return e;
}
}  // namespace

Entity* World::Instantiate(const Entity& original, Entity* parent) {
    if (!original.IsAlive()) {
        log::Warning("Instantiate: the original is destroyed");
        return nullptr;
    }
    CopyContext ctx;
    std::vector<CopyJob> jobs;
    jobs.reserve(original.components().size() * 4);
    BeginBatch();
    Entity* root = CloneTree(*this, original, parent, ctx, jobs);
    for (const CopyJob& j : jobs)
        CopyFields(j.from->Type(), static_cast<Object*>(j.to), static_cast<const Object*>(j.from), ctx);
    EndBatch();
    return root;
}

Entity* World::Instantiate(const Entity& original, const Vec3& pos, const Quat& rot, Entity* parent) {
    if (!original.IsAlive()) return nullptr;
    // Place before the hooks run, as a designer expects a copy to wake where it was put.
    CopyContext ctx;
    std::vector<CopyJob> jobs;
    BeginBatch();
    Entity* root = CloneTree(*this, original, parent, ctx, jobs);
    root->SetPosition(pos);
    root->SetRotation(rot);
    for (const CopyJob& j : jobs)
        CopyFields(j.from->Type(), static_cast<Object*>(j.to), static_cast<const Object*>(j.from), ctx);
    EndBatch();
    return root;
}

Entity* World::Instantiate(const Template& t, Entity* parent) {
    if (!t.root()) {
        log::Error("Instantiate: template \"{}\" did not load", t.name());
        return nullptr;
    }
    return Instantiate(*t.root(), parent);
}

Entity* World::Instantiate(const Template& t, const Vec3& pos, const Quat& rot, Entity* parent) {
    if (!t.root()) {
        log::Error("Instantiate: template \"{}\" did not load", t.name());
        return nullptr;
    }
    return Instantiate(*t.root(), pos, rot, parent);
}

}  // namespace ih

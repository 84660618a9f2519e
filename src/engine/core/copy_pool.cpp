/*
 * Hands out template copies and takes them back, tracking each through a slot in copies_. Take
 * pops a live slot off the template's shelf or instantiates a new copy; Give finds the slot
 * through index_ and pushes it onto that shelf. Slots of destroyed copies are freed for reuse when
 * Take or Give meets them, or by a periodic sweep.
 */
#include "engine/core/copy_pool.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

namespace {
constexpr uint32_t kSweepEvery = 64;  // new copies between two sweeps of destroyed ones
}

CopyPool& CopyPool::Of(World& w) {
    if (CopyPool* p = w.GetSystem<CopyPool>()) return *p;
    return *w.AddSystem<CopyPool>();
}

CopyPool* CopyPool::Find(World& w) { return w.GetSystem<CopyPool>(); }

// Adds an empty shelf on a miss; the reference holds only until another shelf is added.
CopyPool::Shelf& CopyPool::ShelfOf(const Template& t) {
    for (Shelf& s : shelves_)
        if (s.from == &t) return s;
    shelves_.push_back({&t, {}});
    return shelves_.back();
}

// Frees the slot for reuse, so no shelf may still list it.
void CopyPool::Forget(uint32_t slot) {
    Copy& c = copies_[slot];
    index_.erase(c.key);
    c = Copy{};
    freeSlots_.push_back(slot);
}

// Copies destroyed while handed out (a scene load, their own Destroy) leave stale entries.
void CopyPool::ForgetDestroyed() {
    // Shelves first: the loop below frees these slots, and one left on a shelf could be refilled
    // by a copy in use.
    for (Shelf& s : shelves_) std::erase_if(s.parked, [&](uint32_t slot) { return !copies_[slot].entity; });
    for (uint32_t slot = 0; slot < copies_.size(); ++slot)
        if (copies_[slot].key && !copies_[slot].entity) Forget(slot);
}

Entity* CopyPool::Take(const Template& t, const Vec3& pos, const Quat& rot) {
    if (!t.root()) {
        log::Error("CopyPool: template \"{}\" did not load", t.name());
        return nullptr;
    }
    Shelf& shelf = ShelfOf(t);
    while (!shelf.parked.empty()) {
        const uint32_t slot = shelf.parked.back();
        shelf.parked.pop_back();
        Copy& c = copies_[slot];
        Entity* e = c.entity.get();
        if (!e) {
            Forget(slot);
            continue;
        }
        c.parked = false;
        // Placed before it is switched on, so enable hooks see the new pose.
        e->SetPositionAndRotation(pos, rot);
        e->SetActive(t.root()->activeSelf());
        return e;
    }
    if (++madeSinceSweep_ >= kSweepEvery) {
        madeSinceSweep_ = 0;
        ForgetDestroyed();
    }
    Entity* e = world().Instantiate(t, pos, rot);
    if (!e) return nullptr;
    uint32_t slot;
    if (freeSlots_.empty()) {
        slot = uint32_t(copies_.size());
        copies_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    copies_[slot] = Copy{Ref<Entity>(e), e, &t, false};
    index_[e] = slot;
    return e;
}

bool CopyPool::Give(Entity* e) {
    if (!e) return false;
    const auto it = index_.find(e);
    if (it == index_.end()) return false;
    const uint32_t slot = it->second;
    Copy& c = copies_[slot];
    if (c.entity.get() != e) {  // a destroyed copy's address taken by another entity
        // A parked slot is still listed on a shelf, so Take or the sweep frees it instead.
        if (!c.parked) Forget(slot);
        return false;
    }
    if (c.parked) return true;
    e->SetActive(false);
    c.parked = true;
    ShelfOf(*c.from).parked.push_back(slot);
    return true;
}

int CopyPool::parkedCount() const {
    int n = 0;
    // Destroyed copies may linger on a shelf until swept; only live ones count.
    for (const Shelf& s : shelves_)
        for (uint32_t slot : s.parked) n += bool(copies_[slot].entity);
    return n;
}

}  // namespace ih

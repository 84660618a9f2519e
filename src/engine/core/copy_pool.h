#pragma once
// Copies of templates kept for reuse, for effects made many times a second (a tracer per
// shot): a copy handed back is switched off where it is, and the next Take of its template
// hands it out again instead of making a new one. Whatever a taker changes on a copy stays
// changed, so takers set afresh what they use. The copies belong to the scene like any other
// (a scene load takes the parked ones with it; a destroyed copy is never handed out).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/core/system.h"

namespace ih {

class World;

class CopyPool : public System {
public:
    // The world's pool, added on first use.
    static CopyPool& Of(World& w);
    // The world's pool when it has one.
    static CopyPool* Find(World& w);

    // A root copy of `t` at `pos`, `rot`, switched on as the template is: a parked one when
    // there is one, else a new copy. Null when the template did not load (logged).
    Entity* Take(const Template& t, const Vec3& pos, const Quat& rot);
    // Switches a copy that Take handed out off and parks it for its template; false (and
    // nothing done) for any other entity, which the caller then disposes of itself.
    bool Give(Entity* e);
    int parkedCount() const;

private:
    struct Copy {
        Ref<Entity> entity;
        const Entity* key = nullptr;  // the entity's address, its key in index_
        const Template* from = nullptr;
        bool parked = false;
    };
    struct Shelf {
        const Template* from = nullptr;
        std::vector<uint32_t> parked;  // slots in copies_, last in first out
    };
    Shelf& ShelfOf(const Template& t);
    void Forget(uint32_t slot);
    void ForgetDestroyed();

    std::vector<Copy> copies_;
    std::vector<uint32_t> freeSlots_;
    std::unordered_map<const Entity*, uint32_t> index_;
    std::vector<Shelf> shelves_;
    uint32_t madeSinceSweep_ = 0;
};

}  // namespace ih

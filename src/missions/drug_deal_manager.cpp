/*
 * Places a copy of each template at the marker of the same index and remembers the copies, so that
 * Reset can destroy them.
 */
#include "missions/drug_deal_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

void DrugDealManager::Init() {
    for (size_t i = 0; i < gm.size(); ++i) {
        if (!gm[i]) continue;
        // With three templates and two places, the third finds no place and is skipped.
        const ih::Entity* at = i < lm.size() ? lm[i].get() : nullptr;
        if (!at) {
            ih::log::Warning("{}: no place for deal object {}", entity()->name(), i);
            continue;
        }
        ih::Entity* copy = world().Instantiate(*gm[i], at->position(), at->rotation());
        if (!copy) continue;
        list.emplace_back(copy);
        copy->SetActive(true);
    }
}

void DrugDealManager::Reset() {
    for (auto& e : list)
        if (e) world().Destroy(e.get());
    list.clear();
}

}  // namespace ironhawk

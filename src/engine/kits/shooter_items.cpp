/*
 * Keeps references to the listed items in equip areas and passes an area's current one on to the
 * shooter manager. Equipping fills a slot and makes it current; a separate call then reads that
 * slot back and offers the item to the right hand.
 */
#include "engine/kits/shooter_items.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

void ItemManager::OnStart() {
    if (!shooterManager) shooterManager = GetComponent<ShooterManager>();
}

bool ItemManager::EquipItemToArea(int32_t item, int32_t area, int32_t slot) {
    if (item < 0 || item >= int32_t(items.size()) || !items[item]) {
        log::Warning("{}: no item {} to equip", entity()->Path(), item);
        return false;
    }
    if (area < 0 || area >= kMaxAreas || slot < 0 || slot >= kMaxSlots) {
        log::Warning("{}: no equip area {} slot {}", entity()->Path(), area, slot);
        return false;
    }
    // Areas and slots grow on demand, so the range check above also bounds the memory. Equipping
    // into area 2 first creates areas 0 to 2, and the two skipped ones keep current -1.
    if (int32_t(areas_.size()) <= area) areas_.resize(area + 1);
    Area& a = areas_[area];
    if (int32_t(a.slots.size()) <= slot) a.slots.resize(slot + 1);
    a.slots[slot] = items[item];
    a.current = slot;
    return true;
}

bool ItemManager::EquipCurrentItemToArea(int32_t area) {
    Entity* item = CurrentItem(area);
    if (!item) {
        log::Warning("{}: equip area {} has no current item", entity()->Path(), area);
        return false;
    }
    // Falls back to the same entity's component, so this also works while shooterManager is unset,
    // as before OnStart.
    ShooterManager* m = shooterManager ? shooterManager.get() : GetComponent<ShooterManager>();
    if (!m) return true;  // equipped; nobody to hold it
    if (item->GetComponent<ShooterGun>() || item->GetComponentInChildren<ShooterGun>(true))
        m->SetRightHandWeapon(item);
    return true;
}

Entity* ItemManager::ItemAt(int32_t area, int32_t slot) const {
    if (area < 0 || area >= int32_t(areas_.size())) return nullptr;
    const Area& a = areas_[area];
    if (slot < 0 || slot >= int32_t(a.slots.size())) return nullptr;
    return a.slots[slot].get();
}

Entity* ItemManager::CurrentItem(int32_t area) const {
    return ItemAt(area, CurrentSlot(area));
}

int32_t ItemManager::CurrentSlot(int32_t area) const {
    if (area < 0 || area >= int32_t(areas_.size())) return -1;
    return areas_[area].current;
}

}  // namespace ih

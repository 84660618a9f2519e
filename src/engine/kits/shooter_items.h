#pragma once
// The shooter kit's item manager: a list of items (weapon objects) and equip areas made of
// slots. Equipping item n into area a at slot s puts it there at once and makes s the area's
// current slot; equipping an area's current item hands it to the shooter manager as the
// right-hand weapon when it carries a gun. Areas and slots are numbered from 0, up to
// kMaxAreas and kMaxSlots; indices outside are refused with a warning.
#include <vector>

#include "engine/core/component.h"
#include "engine/kits/shooter_manager.h"

namespace ih {

class ItemManager : public Component {
    IH_OBJECT(ItemManager, Component)
public:
    static void Describe(TypeBuilder<ItemManager>& t) {
        t.Field("items", &ItemManager::items).Field("shooterManager", &ItemManager::shooterManager);
    }
    static constexpr int kMaxAreas = 8;
    static constexpr int kMaxSlots = 16;

    std::vector<Ref<Entity>> items;
    Ref<ShooterManager> shooterManager;  // the one on the same entity when empty

    bool EquipItemToArea(int32_t item, int32_t area, int32_t slot);
    bool EquipCurrentItemToArea(int32_t area);

    Entity* ItemAt(int32_t area, int32_t slot) const;
    Entity* CurrentItem(int32_t area) const;
    int32_t CurrentSlot(int32_t area) const;  // -1 when the area holds nothing

    void OnStart() override;

private:
    struct Area {
        std::vector<Ref<Entity>> slots;
        int32_t current = -1;
    };
    std::vector<Area> areas_;
};

}  // namespace ih

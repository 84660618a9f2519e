#pragma once
// The main screen's display of the chosen model: a copy of it at PosInMainScreen, turned like
// a turntable about the centre of what draws it.
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class VelkSelectorGameManager : public ih::Component {
    IH_OBJECT(VelkSelectorGameManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkSelectorGameManager>& t);

    ih::Ref<ih::Entity> PosInMainScreen;
    ih::Ref<ih::Entity> ItemSelected;  // the shown copy
    bool TurnTable = false;
    float Speed = 10;
    int32_t Level = 0;  // placed for designers; nothing reads it

    void OnStart() override;
    void OnFrame() override;

    // Replaces the shown copy (the first child) with a copy of Item.
    void SelectedCharacter(ih::Entity* Item);
    void destroyCurrentlySelectedItem();
    void Children(bool state);
};

}  // namespace ironhawk

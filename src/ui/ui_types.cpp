#include "ui/ui_types.h"

#include "engine/core/reflection.h"
#include "ui/velk_item.h"
#include "ui/velk_selector_editor.h"
#include "ui/velk_selector_game_manager.h"
#include "ui/velk_selector_manager.h"

namespace ironhawk {

void RegisterUiTypes() {
    ih::Types().AddEnum<SelectorType>(
        {{"Circular", SelectorType::Circular}, {"Linear", SelectorType::Linear}});
    using A = ActionOnCLick;
    ih::Types().AddEnum<ActionOnCLick>({{"ChangeMaterial", A::ChangeMaterial},
                                        {"PlayAnimation", A::PlayAnimation},
                                        {"SelectSelected", A::SelectSelected},
                                        {"Nothing", A::Nothing}});
    ih::Types().Add<VelkItem>();
    ih::Types().Add<VelkSelectorEditor>();
    ih::Types().Add<VelkSelectorGameManager>();
    ih::Types().Add<VelkSelectorManager>();
}

}  // namespace ironhawk

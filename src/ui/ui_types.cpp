/*
 * Enters the interface enums and component classes into the shared type registry. The enums stand
 * ahead of the components whose fields use them, such as SelectorType before VelkSelectorEditor
 * and MessagingSystemState before VelkMessagingSystem. Likewise VelkPanel comes before
 * VelkUserCommPanel, which derives from it.
 */
#include "ui/ui_types.h"

#include "engine/core/reflection.h"
#include "ui/velk_item.h"
#include "ui/velk_selector_editor.h"
#include "ui/velk_selector_game_manager.h"
#include "ui/velk_selector_manager.h"
#include "ui/velk_button_ext.h"
#include "ui/velk_messaging_system.h"
#include "ui/velk_panel.h"
#include "ui/velk_ui_effects.h"

namespace ironhawk {

void RegisterUiTypes() {
    // Each enum is given as pairs of text name and value, so an enumerator added in a header needs
    // its own pair here to be known by name.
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
    ih::Types().AddEnum<MessagingSystemState>(
        {{"Idle", MessagingSystemState::Idle},
         {"ShowingQuestionMessage", MessagingSystemState::ShowingQuestionMessage},
         {"ShowingFlashMessage", MessagingSystemState::ShowingFlashMessage},
         {"ShowingInteractiveInfoMessage", MessagingSystemState::ShowingInteractiveInfoMessage}});
    ih::Types().AddEnum<EffectType>({{"fadeIn", EffectType::fadeIn}, {"fadeOut", EffectType::fadeOut}});
    ih::Types().Add<VelkPanel>();
    ih::Types().Add<VelkUserCommPanel>();
    ih::Types().Add<VelkMessagingSystem>();
    ih::Types().Add<VelkButtonExt>();
    ih::Types().Add<VelkUIEffects>();
}

}  // namespace ironhawk

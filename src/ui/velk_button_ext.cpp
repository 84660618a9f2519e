/*
 * Adds a button's own click sound, played after the base class accepts the click.
 */
#include "ui/velk_button_ext.h"

#include "base/sound_manager.h"

namespace ironhawk {

bool VelkButtonExt::Click() {
    if (!ih::Button::Click()) return false;
    if (btnSound)
        if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(btnSound.get());
    return true;
}

}  // namespace ironhawk

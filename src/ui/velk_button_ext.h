#pragma once
// The sounding button every menu and panel button uses: after the normal click handling, its
// own click sound through the global sound player.
#include "engine/audio/audio_clip.h"
#include "engine/ui/button.h"

namespace ironhawk {

class VelkButtonExt : public ih::Button {
    IH_OBJECT(VelkButtonExt, ih::Button)
public:
    static void Describe(ih::TypeBuilder<VelkButtonExt>& t) { t.Field("btnSound", &VelkButtonExt::btnSound); }
    ih::Ref<ih::AudioClip> btnSound;

    bool Click() override;
};

}  // namespace ironhawk

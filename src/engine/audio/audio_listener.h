#pragma once
// The ears of the scene: an AudioListener component (on the camera, usually), enabled and
// disabled like any component; the output hears through the first enabled one. The global
// listener volume scales everything heard; it lives in the audio system and is traced as
// "listener.volume".
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace ih {


class AudioListener : public Component {
    IH_OBJECT(AudioListener, Component)
public:
    static void Describe(TypeBuilder<AudioListener>&) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    friend AudioSystem& InstallAudio(World& w);
    int systemIndex_ = -1;
    bool wantsSystem_ = false;
};

struct AudioListenerVolume {
    // Clamped to 0..1; a non-finite value is refused with a warning. Needs InstallAudio.
    static void Set(World& w, float volume);
    static float Get(const World& w);  // 1 without an audio system
};

}  // namespace ih

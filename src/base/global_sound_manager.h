#pragma once
// The small persistent player for button clicks: found in the scene or created on demand.
#include "base/singletons.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace ironhawk {

class GlobalSoundManager : public PersistantSingleton<GlobalSoundManager> {
    IH_OBJECT(GlobalSoundManager, PersistantSingleton<GlobalSoundManager>)
public:
    static void Describe(ih::TypeBuilder<GlobalSoundManager>& t) {
        t.Field("audioSource", &GlobalSoundManager::audioSource)
            .Op("playThisEffect", &GlobalSoundManager::playThisEffect);
    }
    ih::Ref<ih::AudioSource> audioSource;

    void playThisEffect(ih::AudioClip* clip) {
        if (audioSource) audioSource->PlayOneShot(clip);
    }
};

}  // namespace ironhawk

#pragma once
// A civilian of the city: surrenders when an object tagged "Danda" runs into them or a melee
// hit box of the shooter kit enters their trigger, collapses when damaged down to 0, and
// counts as captured (isSurrended) 7 s after either reaction starts.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace ironhawk {

class CivilianAiController : public ih::Component {
    IH_OBJECT(CivilianAiController, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CivilianAiController>& t);

    ih::Ref<ih::Animator> anim;
    int32_t health = 100;
    int32_t currentHealth = 0;
    bool isSurrended = false;  // captured
    bool su = false;           // a surrender or death reaction has started
    ih::Ref<ih::AudioSource> aud;
    ih::Ref<ih::AudioClip> death, surreneder;  // scene data; the sounds come from the sound manager

    void OnStart() override;
    // Also the named message "TakeDamage" with a 32-bit int. Every hit at or below 0 repeats
    // the death reaction.
    void TakeDamage(int32_t damage);
    void OnDeath();
    void Surrendered() {
        isSurrended = true;
        Note("captured");
    }

    void OnContactStart(const ih::ContactInfo& c) override;
    void OnTriggerEntry(ih::Component& other) override;

private:
    void Surrender();
    // A "civilian" trace line: surrender, dead or captured.
    void Note(const char* how);
};

}  // namespace ironhawk

#pragma once
// The one persistent sound player: the city ambience, mission music and effects sources, and
// the clip catalogue that every other part plays from. The first SoundManager created in the
// run registers itself and survives every scene load; later ones remove themselves.
#include <vector>

#include "base/singletons.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace ironhawk {

class SoundManager : public PersistentSceneSingleton<SoundManager> {
    IH_OBJECT(SoundManager, PersistentSceneSingleton<SoundManager>)
public:
    static void Describe(ih::TypeBuilder<SoundManager>& t);

    // Sources.
    ih::Ref<ih::AudioSource> bgAmbientCity;  // looping city ambience (menu music in menus)
    ih::Ref<ih::AudioSource> bgMission;      // looping mission music
    ih::Ref<ih::AudioSource> effects;        // one-shots and voice lines

    // Clip slots, in declaration order.
    ih::Ref<ih::AudioClip> citybg, chaseChase, enemyShooting, civilianDeath, surrender, onComplete,
        buttonSound, mmSound, jumpSound, powerUp;
    std::vector<ih::Ref<ih::AudioClip>> arrayEffectObjectiveStart, maleDeathSounds,
        femaleDeathSounds;
    ih::Ref<ih::AudioClip> missionStart, enemyFireSound, truckBlastSound, truckFiring,
        battleShipBlastSound, battleShipFiring, antiAirCraftSound, antiAircraftFiring;

    void OnStart() override;

    void EffectsSounds(ih::AudioClip* clip);
    void CityBgSound(ih::AudioClip* clip);
    void MisssionBgSound(ih::AudioClip* clip);
    void StopObjectiveSound();
    void PauseAll();
    void ResumeAll();
    void playMaleDeathSound();
    void playFemaleDeathSound();
    // A pause panel left by a scene load leaves the effects paused: a new session takes them back.
    void ResumeEffects();
    // The menus' click: buttonSound as a one-shot effect, when there is a sound player.
    static void PlayButtonSound();

private:
    void PlayDeathSound(const std::vector<ih::Ref<ih::AudioClip>>& list, const char* what);
};

}  // namespace ironhawk

/*
 * Plays clips through three audio sources: two for looping backgrounds and one for effects.
 * Clicks, death sounds and other effects all go through EffectsSounds and so share the effects
 * source. Each use of a source tests its handle first, so a source that isn't set means silence
 * for that part only. The pause and resume calls act on whole sources, not on single clips.
 */
#include "base/sound_manager.h"

#include "engine/core/entity.h"

namespace ironhawk {

void SoundManager::Describe(ih::TypeBuilder<SoundManager>& t) {
    // The names are strings written by hand beside the member pointers, so renaming a member does
    // not rename its entry.
    t.Field("bgAmbientCity", &SoundManager::bgAmbientCity)
        .Field("bgMission", &SoundManager::bgMission)
        .Field("effects", &SoundManager::effects)
        .Field("citybg", &SoundManager::citybg)
        .Field("chaseChase", &SoundManager::chaseChase)
        .Field("enemyShooting", &SoundManager::enemyShooting)
        .Field("civilianDeath", &SoundManager::civilianDeath)
        .Field("surrender", &SoundManager::surrender)
        .Field("onComplete", &SoundManager::onComplete)
        .Field("buttonSound", &SoundManager::buttonSound)
        .Field("mmSound", &SoundManager::mmSound)
        .Field("jumpSound", &SoundManager::jumpSound)
        .Field("powerUp", &SoundManager::powerUp)
        .Field("arrayEffectObjectiveStart", &SoundManager::arrayEffectObjectiveStart)
        .Field("maleDeathSounds", &SoundManager::maleDeathSounds)
        .Field("femaleDeathSounds", &SoundManager::femaleDeathSounds)
        .Field("missionStart", &SoundManager::missionStart)
        .Field("enemyFireSound", &SoundManager::enemyFireSound)
        .Field("truckBlastSound", &SoundManager::truckBlastSound)
        .Field("truckFiring", &SoundManager::truckFiring)
        .Field("battleShipBlastSound", &SoundManager::battleShipBlastSound)
        .Field("battleShipFiring", &SoundManager::battleShipFiring)
        .Field("antiAirCraftSound", &SoundManager::antiAirCraftSound)
        .Field("antiAircraftFiring", &SoundManager::antiAircraftFiring)
        .Op("EffectsSounds", &SoundManager::EffectsSounds)
        .Op("CityBgSound", &SoundManager::CityBgSound)
        .Op("MisssionBgSound", &SoundManager::MisssionBgSound)
        .Op("StopObjectiveSound", &SoundManager::StopObjectiveSound)
        .Op("PauseAll", &SoundManager::PauseAll)
        .Op("ResumeAll", &SoundManager::ResumeAll)
        .Op("ResumeEffects", &SoundManager::ResumeEffects)
        .Op("playMaleDeathSound", &SoundManager::playMaleDeathSound)
        .Op("playFemaleDeathSound", &SoundManager::playFemaleDeathSound);
}

void SoundManager::OnStart() {
    // Looping is set on the source, not the clip, so it still holds after CityBgSound or
    // MisssionBgSound swaps the clip. The effects source is left as it was set up.
    if (bgAmbientCity) bgAmbientCity->loop = true;
    if (bgMission) bgMission->loop = true;
}

void SoundManager::EffectsSounds(ih::AudioClip* clip) {
    if (effects) effects->PlayOneShot(clip);
}

// No stop first: the same clip restarts, another one replaces it.
void SoundManager::CityBgSound(ih::AudioClip* clip) {
    if (!bgAmbientCity) return;
    bgAmbientCity->clip = clip;
    bgAmbientCity->Play();
}

void SoundManager::MisssionBgSound(ih::AudioClip* clip) {
    // Without a source the request is dropped, not remembered: a bgMission assigned later stays
    // silent until the next call.
    if (!bgMission) return;
    bgMission->Stop();
    bgMission->clip = clip;
    bgMission->Play();
}

void SoundManager::StopObjectiveSound() {
    // Stops the source that clicks and death sounds also use, not one particular objective clip.
    if (effects) effects->Stop();
}

void SoundManager::PauseAll() {
    // The list holds pointers to the handles, so each one is tested in turn and a missing source
    // doesn't keep the others from pausing.
    for (auto* s : {&bgAmbientCity, &bgMission, &effects})
        if (*s) (*s)->Pause();
}

// Starts all three, whether or not they were playing before the pause.
void SoundManager::ResumeAll() {
    for (auto* s : {&bgAmbientCity, &bgMission, &effects})
        if (*s) (*s)->Play();
}

void SoundManager::ResumeEffects() {
    // Acts only on a paused source and continues it with UnPause, where ResumeAll calls Play on
    // it.
    if (effects && effects->isPaused()) effects->UnPause();
}

void SoundManager::PlayButtonSound() {
    // Static, so a menu needs no handle to the player. Instance is only read here and never
    // creates one, so before a SoundManager has registered the click is silently skipped.
    if (SoundManager* s = Instance.get()) s->EffectsSounds(s->buttonSound.get());
}

void SoundManager::playMaleDeathSound() {
    // The text only names the list in the warning; the clip is chosen from the list itself.
    PlayDeathSound(maleDeathSounds, "maleDeathSounds");
}
void SoundManager::playFemaleDeathSound() {
    PlayDeathSound(femaleDeathSounds, "femaleDeathSounds");
}

// The index is drawn below count - 1 (upper bound excluded), so with two or more clips the last
// is never played; with one clip that clip plays.
void SoundManager::PlayDeathSound(const std::vector<ih::Ref<ih::AudioClip>>& list,
                                  const char* what) {
    // Must come before the draw: an empty list would give the range 0 to -1 and then index a clip
    // that doesn't exist.
    if (list.empty()) {
        ih::log::Warning("SoundManager: {} is empty; no death sound played", what);
        return;
    }
    const int32_t i = world().random().Range(0, int32_t(list.size()) - 1);
    EffectsSounds(list[size_t(i)].get());
}

}  // namespace ironhawk

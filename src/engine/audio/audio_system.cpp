/*
 * Holds the enabled sources and listeners of a world and drives the output once a frame. Sources
 * and listeners add and remove themselves; InstallAudio gathers those enabled before the system
 * existed.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace ih {

// The list keeps each source's index in the source itself, through this accessor.
AudioSystem::AudioSystem()
    : sources_([](AudioSource*& s) -> int& { return s->systemIndex_; }),
      output_(std::make_unique<NullAudioOutput>()) {
    sources_.Reserve(64);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> out) {
    output_ = out ? std::move(out) : std::make_unique<NullAudioOutput>();
}

void AudioSystem::OnFrameEnd() {
    // Advance comes before Render so the output sees current positions and no voices that have
    // ended.
    for (AudioSource* s : sources_) s->Advance();
    output_->Render(*this);
}

void AudioSystem::Add(AudioSource* s) {
    sources_.Add(s);
}

void AudioSystem::Remove(AudioSource* s) {
    sources_.Remove(s);
}

void AudioSystem::Add(AudioListener* l) {
    if (l->systemIndex_ >= 0) return;
    // For listeners the index is only a flag for being listed, not a position.
    l->systemIndex_ = 0;
    listeners_.push_back(l);
}

void AudioSystem::Remove(AudioListener* l) {
    if (l->systemIndex_ < 0) return;
    // Erasing keeps the order, so the next listener enabled longest ago takes over.
    std::erase(listeners_, l);
    l->systemIndex_ = -1;
}

AudioSystem& InstallAudio(World& w) {
    if (auto* s = w.GetSystem<AudioSystem>()) return *s;
    auto* s = w.AddSystem<AudioSystem>();
    for (AudioSource* a : w.FindObjectsOfType<AudioSource>(true))
        if (a->wantsSystem_) s->Add(a);
    for (AudioListener* l : w.FindObjectsOfType<AudioListener>(true))
        if (l->wantsSystem_) s->Add(l);
    return *s;
}

}  // namespace ih

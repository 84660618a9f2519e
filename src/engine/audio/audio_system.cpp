#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace ih {

AudioSystem::AudioSystem() : output_(std::make_unique<NullAudioOutput>()) {
    sources_.reserve(64);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> out) {
    output_ = out ? std::move(out) : std::make_unique<NullAudioOutput>();
}

void AudioSystem::OnFrameEnd() {
    for (AudioSource* s : sources_) s->Advance();
    output_->Render(*this);
}

void AudioSystem::Add(AudioSource* s) {
    if (s->systemIndex_ >= 0) return;
    s->systemIndex_ = int(sources_.size());
    sources_.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) {
    const int i = s->systemIndex_;
    if (i < 0 || size_t(i) >= sources_.size() || sources_[size_t(i)] != s) return;
    sources_[size_t(i)] = sources_.back();
    sources_[size_t(i)]->systemIndex_ = i;
    sources_.pop_back();
    s->systemIndex_ = -1;
}

void AudioSystem::Add(AudioListener* l) {
    if (l->systemIndex_ >= 0) return;
    l->systemIndex_ = 0;
    listeners_.push_back(l);
}

void AudioSystem::Remove(AudioListener* l) {
    if (l->systemIndex_ < 0) return;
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

/*
 * Connects listeners to the audio system as they are enabled and disabled, and guards the global
 * volume kept there. wantsSystem_ records the wish even when no system exists yet, so that
 * InstallAudio can add the listener later.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

void AudioListener::OnEnable() {
    wantsSystem_ = true;
    if (auto* s = world().GetSystem<AudioSystem>()) s->Add(this);
}

void AudioListener::OnDisable() {
    wantsSystem_ = false;
    if (auto* s = world().GetSystem<AudioSystem>()) s->Remove(this);
}

void AudioListenerVolume::Set(World& w, float volume) {
    if (!std::isfinite(volume)) {
        log::Warning("listener volume {} refused", volume);
        return;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Six decimals hide float noise in the trace: 0.1f widened to double is recorded as 0.1.
    TraceEvent(w, "listener.volume", {{"value", std::round(double(volume) * 1e6) / 1e6}});
    if (auto* s = w.GetSystem<AudioSystem>())
        s->listenerVolume_ = volume;
    else
        log::Warning("listener volume set in a world without audio (InstallAudio)");
}

float AudioListenerVolume::Get(const World& w) {
    const auto* s = w.GetSystem<AudioSystem>();
    return s ? s->listenerVolume() : 1.0f;
}

}  // namespace ih

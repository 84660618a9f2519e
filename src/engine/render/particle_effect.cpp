/*
 * Keeps an effect's playing state as a flag and a start time; nothing ticks, so whether it has run
 * out is worked out from the clock when asked.
 */
#include "engine/render/particle_effect.h"

#include "engine/core/world.h"

namespace ih {

void ParticleEffect::Play() {
    if (!IsActiveAndEnabled()) return;  // an inactive effect shows nothing
    playing_ = true;
    startedAt_ = world().time().time;
}

bool ParticleEffect::IsPlaying() const {
    if (!playing_) return false;
    return loop || elapsed() < duration;
}

float ParticleEffect::elapsed() const {
    return playing_ ? float(world().time().time - startedAt_) : 0.f;
}

void ParticleEffect::OnEnable() {
    if (playOnCreate) Play();
}

}  // namespace ih

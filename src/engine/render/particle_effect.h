#pragma once
// A particle effect: its playing state only (a window will emit the particles). It plays for
// `duration` seconds of game time, or until stopped when it loops. Like a pooled effect
// should, it plays each time it is enabled when playOnCreate is set, and stops when disabled.
// `style` says what a window draws (particle_shapes.h); it changes nothing headless.
#include "engine/core/component.h"

namespace ih {

// Auto: a flash for half a second or less, an explosion when longer, smoke when looping.
enum class ParticleStyle : int32_t { Auto, Flash, Explosion, Smoke, Streak, Trail };

class ParticleEffect : public Component {
    IH_OBJECT(ParticleEffect, Component)
public:
    static void Describe(TypeBuilder<ParticleEffect>& t) {
        t.Field("playOnCreate", &ParticleEffect::playOnCreate)
            .Field("duration", &ParticleEffect::duration)
            .Field("loop", &ParticleEffect::loop)
            .Field("style", &ParticleEffect::style)
            .Op("Play", &ParticleEffect::Play)
            .Op("Stop", &ParticleEffect::Stop);
    }
    bool playOnCreate = true;
    float duration = 1;
    bool loop = false;
    ParticleStyle style = ParticleStyle::Auto;

    // Starts from the beginning (also when already playing).
    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const;
    // Game seconds since Play, 0 when stopped.
    float elapsed() const;

    void OnEnable() override;
    void OnDisable() override { Stop(); }

private:
    bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace ih

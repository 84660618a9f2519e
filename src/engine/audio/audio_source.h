#pragma once
// A sound emitter: one main clip (Play/Pause/UnPause/Stop) and any number of one-shots on top
// of it. Playback runs on the real clock (world.time().realtime), so sounds go on while the
// game is frozen at a tiny time scale: a clip of length L at pitch p lasts L/|p| real seconds,
// a looping clip plays until stopped, paused time does not count. Nothing is decoded here: the
// audio system's output (null when headless) plays what these say.
//
// Play restarts the main clip from its start (the clip in `clip` when Play is called) and
// resumes paused one-shots. Pause and UnPause act on the main clip and the one-shots together.
// Stop ends both. A disabled source does not play (warning); disabling one silences it.
// Every call of Play, PlayOneShot, Pause, UnPause and Stop is traced as "sound".
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace ih {


class AudioSource : public Component {
    IH_OBJECT(AudioSource, Component)
public:
    static void Describe(TypeBuilder<AudioSource>& t);

    Ref<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // speed and tone; |pitch| scales the real time a clip lasts
    bool loop = false;
    bool mute = false;
    int32_t priority = 128;  // 0 (most important) .. 256
    bool playOnCreate = false;
    float spatialBlend = 0;  // 0: 2D, 1: fully positional

    void Play();
    void PlayOneShot(AudioClip* c, float volumeScale = 1);
    void Pause();
    void UnPause();
    void Stop();

    bool isPlaying() const;  // the main clip, not paused
    bool isPaused() const { return paused_; }
    float time() const;  // seconds into the main clip; 0 when stopped
    void SetTime(float seconds);
    int oneShotCount() const;  // one-shots still sounding (paused ones count)

    // For the output.
    struct Voice {
        Ref<AudioClip> clip;
        float volumeScale = 1;
        double pos = 0;  // seconds into the clip at the last Advance
    };
    const AudioClip* playingClip() const { return playing_ ? main_.clip.get() : nullptr; }
    const std::vector<Voice>& oneShots() const { return oneShots_; }
    float effectiveVolume() const;  // volume clamped to 0..1, 0 when muted

    // Folds the real time since the last call into the positions and drops what ended; the
    // audio system calls it every frame, so a pitch change counts from the frame it is made.
    void Advance();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    friend AudioSystem& InstallAudio(World& w);
    double Now() const;
    double Rate() const;
    double Elapsed() const;  // clip seconds since the last fold
    bool Usable(const char* op);
    void TraceOp(const char* op, const AudioClip* c);
    void Silence();
    void PlayOneShotOp(AudioClip* c) { PlayOneShot(c); }

    Voice main_;
    bool playing_ = false, paused_ = false;
    double stamp_ = 0;  // real time of the last fold
    std::vector<Voice> oneShots_;
    int systemIndex_ = -1;
    bool wantsSystem_ = false;
};

}  // namespace ih

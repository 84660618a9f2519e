/*
 * Keeps the playback state of one emitter as positions in clip seconds plus the real time of the
 * last fold. Advance moves the positions forward and drops what has ended; the const queries add
 * Elapsed on top without changing anything, so they are right between folds too. Whatever changes
 * the voices or the paused flag must fold or reset the stamp first, or time from before the change
 * would be counted under the new state.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

namespace {
constexpr double kEps = 1e-9;  // real-clock sums of float frame lengths land a hair off

// A missing clip or an unusable length counts as 0, so such a voice is over as soon as it is
// checked, unless it is a looping main clip.
double LengthOf(const AudioSource::Voice& v) {
    const AudioClip* c = v.clip.get();
    return c && c->length > 0 && std::isfinite(c->length) ? double(c->length) : 0.0;
}
}  // namespace

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("priority", &AudioSource::priority)
        .Field("playOnCreate", &AudioSource::playOnCreate)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Op("Play", &AudioSource::Play)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause)
        .Op("Stop", &AudioSource::Stop)
        .Op("PlayOneShot", &AudioSource::PlayOneShotOp);
}

double AudioSource::Now() const {
    return world().time().realtime;
}

// Clip seconds per real second. A pitch of -2 runs at 2; a pitch of 0 or a non-finite one gives 0,
// which holds every voice in place.
double AudioSource::Rate() const {
    const double p = std::fabs(double(pitch));
    return std::isfinite(p) ? p : 0.0;
}

double AudioSource::Elapsed() const {
    return paused_ ? 0.0 : (Now() - stamp_) * Rate();
}

float AudioSource::effectiveVolume() const {
    return mute || !std::isfinite(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Advance() {
    const double d = Elapsed();
    // The stamp moves even when nothing elapsed. During a pause this throws the paused time away
    // frame by frame.
    stamp_ = Now();
    if (d <= 0) return;
    if (playing_) {
        main_.pos += d;
        const double len = LengthOf(main_);
        if (loop) {
            // Wrapping keeps the remainder: in a clip of length 2, position 1.9 plus 0.3 becomes
            // 0.2, so the loop does not drift.
            if (len > 0) main_.pos = std::fmod(main_.pos, len);
        } else if (main_.pos >= len - kEps) {
            playing_ = false;
            main_.pos = 0;
        }
    }
    for (Voice& v : oneShots_) v.pos += d;
    std::erase_if(oneShots_, [](const Voice& v) { return v.pos >= LengthOf(v) - kEps; });
}

// Adds the unfolded time, so a clip that ran out since the last Advance already reads as stopped
// although playing_ is still set.
bool AudioSource::isPlaying() const {
    if (!playing_ || paused_) return false;
    return loop || main_.pos + Elapsed() < LengthOf(main_) - kEps;
}

float AudioSource::time() const {
    if (!playing_) return 0;
    const double len = LengthOf(main_);
    const double p = main_.pos + Elapsed();
    if (loop) return len > 0 ? float(std::fmod(p, len)) : 0.0f;
    return p < len - kEps ? float(p) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    Advance();
    if (playing_) main_.pos = std::clamp(double(seconds), 0.0, LengthOf(main_));
}

// Counts by the same end test as Advance, so the number does not depend on whether this frame has
// been folded yet.
int AudioSource::oneShotCount() const {
    const double d = Elapsed();
    int n = 0;
    for (const Voice& v : oneShots_) n += v.pos + d < LengthOf(v) - kEps;
    return n;
}

bool AudioSource::Usable(const char* op) {
    if (IsActiveAndEnabled()) return true;
    log::Warning("{}: {} on a disabled audio source", DescribeObject(this), op);
    return false;
}

// The fields are built only for a trace: sounds start often in play.
void AudioSource::TraceOp(const char* op, const AudioClip* c) {
    if (!Trace::Of(world())) return;
    TraceEvent(
        world(), "sound",
        {{"source", entity()->Path()}, {"op", op}, {"clip", c ? ojson(c->id()) : ojson(nullptr)}});
}

void AudioSource::Play() {
    if (!Usable("Play")) return;
    // Folds first so that running one-shots are credited with their time before the stamp is reset
    // below.
    Advance();
    main_ = Voice{clip, 1, 0};
    // Without a clip nothing plays, but the call still ends the previous main clip, resumes paused
    // one-shots and is traced.
    playing_ = main_.clip.get() != nullptr;
    paused_ = false;
    stamp_ = Now();
    TraceOp("play", clip.get());
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!Usable("PlayOneShot")) return;
    if (!c) {
        log::Warning("{}: PlayOneShot without a clip", DescribeObject(this));
        return;
    }
    // Must come before the push: the new voice starts at 0 and would otherwise be charged with
    // time that passed before it existed. On a paused source it waits at 0 until UnPause or Play.
    Advance();
    oneShots_.push_back(
        Voice{c, std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f, 0});
    TraceOp("oneshot", c);
}

void AudioSource::Pause() {
    Advance();
    // An idle source does not become paused, so a later PlayOneShot on it is heard at once.
    if (playing_ || !oneShots_.empty()) paused_ = true;
    TraceOp("pause", clip.get());
}

void AudioSource::UnPause() {
    // While paused this adds nothing and only moves the stamp; on a running source it folds the
    // time as usual.
    Advance();
    paused_ = false;
    stamp_ = Now();
    TraceOp("unpause", clip.get());
}

void AudioSource::Stop() {
    Silence();
    TraceOp("stop", clip.get());
}

void AudioSource::Silence() {
    playing_ = paused_ = false;
    main_ = Voice{};
    oneShots_.clear();
    stamp_ = Now();
}

void AudioSource::OnCreate() {
    if (playOnCreate && IsActiveAndEnabled()) Play();
}

void AudioSource::OnEnable() {
    wantsSystem_ = true;
    // Time spent disabled must not count, so the clock starts afresh here.
    stamp_ = Now();
    if (auto* s = world().GetSystem<AudioSystem>()) s->Add(this);
}

void AudioSource::OnDisable() {
    wantsSystem_ = false;
    Silence();
    if (auto* s = world().GetSystem<AudioSystem>()) s->Remove(this);
}

}  // namespace ih

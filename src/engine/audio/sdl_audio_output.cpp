/*
 * Mirrors the audio system's state onto an OpenAL device once a frame. The sources remain the
 * authority on what plays and where; Render compares each with its Track and starts, stops, pauses
 * or seeks device voices until they agree. Sound files are decoded through libsndfile on first use
 * and kept in a clip cache. Without the OpenAL or libsndfile headers, the stubs at the end take
 * over and play nothing.
 */
#include "engine/audio/sdl_audio_output.h"

#include "engine/core/log.h"

#if __has_include(<AL/al.h>) && __has_include(<sndfile.h>)
#define IH_HAVE_OPENAL 1
#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/entity.h"
#endif

namespace ih {

#ifdef IH_HAVE_OPENAL

namespace {

constexpr float kResync = 0.15f;  // seconds of disagreement before the device seeks

// A decoded clip in the cache. `ref` tells whether the asset still lives, `key` which one it was.
struct Clip {
    Ref<AudioClip> ref;
    const AudioClip* key = nullptr;
    ALuint buffer = 0;  // 0: silent (no file or unreadable)
    float length = 0;
};

// One device voice for a one-shot. An id of 0 stands for a silent clip that still holds its place
// in the order.
struct Voice {
    ALuint id = 0;
    const AudioClip* clip = nullptr;
};

// The device side of one AudioSource. It has no destructor that frees device objects, so
// Impl::Free must run before a track is dropped.
struct Track {
    Ref<AudioSource> ref;
    const AudioSource* key = nullptr;
    ALuint main = 0;
    const AudioClip* mainClip = nullptr;
    std::vector<Voice> shots;
    bool seen = false;
};

// Engine space (x right, y up, z forward) to OpenAL's right-handed space.
void ToAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

struct DeviceAudioOutput::Impl {
    std::filesystem::path root;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<Clip> clips;
    std::vector<Track> tracks;

    // Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
    // first, then buffers, and the context and device last.
    ~Impl() {
        for (Track& t : tracks) Free(t);
        for (Clip& c : clips)
            if (c.buffer) alDeleteBuffers(1, &c.buffer);
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    static void Free(Track& t) {
        if (t.main) {
            alSourceStop(t.main);
            alDeleteSources(1, &t.main);
        }
        for (Voice& v : t.shots) {
            alSourceStop(v.id);
            alDeleteSources(1, &v.id);
        }
        t.main = 0;
        t.shots.clear();
    }

    // Finds or decodes the clip. The reference holds only until the next call, because adding a
    // slot may move the whole vector.
    Clip& ClipFor(const AudioClip& c) {
        for (Clip& k : clips)
            if (k.key == &c && k.ref.get() == &c) return k;
        // A dead clip's slot is reused.
        Clip* slot = nullptr;
        for (Clip& k : clips)
            if (!k.ref.get()) slot = &k;
        if (!slot) slot = &clips.emplace_back();
        if (slot->buffer) alDeleteBuffers(1, &slot->buffer);
        *slot = Clip{};
        slot->ref = const_cast<AudioClip*>(&c);
        slot->key = &c;
        slot->length = c.length;
        // A failed decode is stored as 0 like any other result, so the file is not tried again,
        // nor the warning repeated, every frame.
        slot->buffer = Decode(c);
        return *slot;
    }

    ALuint Decode(const AudioClip& c) {
        if (c.file.empty()) return 0;  // a clip without a file is silent
        // Normalizing first folds inner dots: "audio/../x.ogg" becomes "x.ogg" and passes, while
        // "audio/../../x.ogg" becomes "../x.ogg" and is refused.
        const std::filesystem::path rel = std::filesystem::path(c.file).lexically_normal();
        if (rel.is_absolute() || (!rel.empty() && *rel.begin() == "..")) {
            log::Warning("sound {}: the file \"{}\" leaves the content folder", c.id(), c.file);
            return 0;
        }
        const std::string path = (root / rel).string();
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) {
            log::Warning("sound {}: cannot read {}: {}", c.id(), path, sf_strerror(nullptr));
            return 0;
        }
        ALuint buffer = 0;
        // The frame limit keeps the byte count within ALsizei: 2^28 stereo frames of 4 bytes make
        // 2^30 bytes, which fits a signed 32-bit size.
        if ((info.channels == 1 || info.channels == 2) && info.frames > 0 && info.samplerate > 0 &&
            info.frames < (int64_t(1) << 28)) {
            std::vector<short> pcm(size_t(info.frames) * size_t(info.channels));
            // May deliver fewer frames than the header promised; only those read are handed to the
            // device.
            const sf_count_t got = sf_readf_short(f, pcm.data(), info.frames);
            alGenBuffers(1, &buffer);
            alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                         ALsizei(size_t(got) * size_t(info.channels) * sizeof(short)), info.samplerate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
                log::Warning("sound {}: the device refused {}", c.id(), path);
            }
        } else {
            log::Warning("sound {}: {} has {} channels and {} frames; only mono or stereo plays", c.id(), path,
                         info.channels, int64_t(info.frames));
        }
        sf_close(f);
        return buffer;
    }

    static void Place(ALuint id, const AudioSource& s, float gain) {
        alSourcef(id, AL_GAIN, gain);
        // OpenAL has no negative pitch, so the sign is dropped here, as AudioSource::Rate does for
        // the clock.
        const float p = std::fabs(s.pitch);
        alSourcef(id, AL_PITCH, std::isfinite(p) ? std::clamp(p, 0.01f, 4.f) : 1.f);
        // The blend is a switch here, not a mix: 0.5 still plays flat, 0.6 is positional.
        if (s.spatialBlend > 0.5f) {
            ALfloat pos[3];
            ToAl(s.entity()->position(), pos);
            alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(id, AL_POSITION, pos);
        } else {
            // Relative to the listener at distance zero, the sound follows the ears and has no
            // direction or falloff.
            alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(id, AL_POSITION, 0, 0, 0);
        }
    }

    static ALint State(ALuint id) {
        ALint st = AL_STOPPED;
        alGetSourcei(id, AL_SOURCE_STATE, &st);
        return st;
    }

    // Brings the main voice in line with the source: attach the right buffer, settle a pause, then
    // start or seek only if needed.
    void SyncMain(Track& t, const AudioSource& s) {
        const AudioClip* clip = s.playingClip();
        const Clip* c = clip ? &ClipFor(*clip) : nullptr;
        if (!c || !c->buffer) {
            if (t.main) alSourceStop(t.main);
            // Forgetting the clip makes the next Play attach the buffer again and start from the
            // source's position.
            t.mainClip = nullptr;
            return;
        }
        if (!t.main) alGenSources(1, &t.main);
        Place(t.main, s, s.effectiveVolume());
        alSourcei(t.main, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        const float want = s.time();
        ALint st = State(t.main);
        if (t.mainClip != clip) {
            // OpenAL rejects a buffer change on a playing or paused source, so it is stopped
            // first.
            alSourceStop(t.main);
            alSourcei(t.main, AL_BUFFER, ALint(c->buffer));
            t.mainClip = clip;
            // Forces the start below. Left as AL_STOPPED, a new clip of length 0.2 would pass for
            // ended, since 0 is greater than 0.2 - 0.3.
            st = AL_INITIAL;
        }
        if (s.isPaused()) {
            if (st == AL_PLAYING) alSourcePause(t.main);
            return;
        }
        ALfloat at = 0;
        alGetSourcef(t.main, AL_SEC_OFFSET, &at);
        // The device may finish slightly before the source's clock does. With length 5, a stop
        // seen at 4.8 is past 4.7 and is left alone, where a restart would repeat the tail; a stop
        // seen at 3 is started again from 3.
        const bool ended = st == AL_STOPPED && !s.loop && c->length > 0 && want > c->length - 2 * kResync;
        if (ended) return;
        // Small differences are tolerated because each seek can be heard: device 1.0 against
        // source 1.1 stays, against 1.2 it seeks.
        if (st == AL_INITIAL || st == AL_STOPPED || std::fabs(at - want) > kResync) {
            alSourcef(t.main, AL_SEC_OFFSET, want);
            if (st != AL_PLAYING) alSourcePlay(t.main);
        } else if (st == AL_PAUSED) {
            alSourcePlay(t.main);
        }
    }

    // One-shots are added at the end and dropped as they end, in order: match them in order.
    void SyncShots(Track& t, const AudioSource& s) {
        const auto& want = s.oneShots();
        std::vector<Voice> kept;
        size_t j = 0;
        for (const AudioSource::Voice& v : want) {
            const AudioClip* clip = v.clip.get();
            // Voices skipped while looking for a match have ended. With A, B, A on the device and
            // B, A wanted, the first A is freed and the other two carry on.
            while (j < t.shots.size() && t.shots[j].clip != clip) {
                alSourceStop(t.shots[j].id);
                alDeleteSources(1, &t.shots[j].id);
                ++j;
            }
            Voice voice;
            if (j < t.shots.size()) {
                voice = t.shots[j++];
            } else {
                const Clip* c = clip ? &ClipFor(*clip) : nullptr;
                // Recorded even when silent. If it were left out, the search for its clip next
                // frame would run past the voices behind it and free them all.
                voice.clip = clip;
                if (c && c->buffer) {
                    alGenSources(1, &voice.id);
                    alSourcei(voice.id, AL_BUFFER, ALint(c->buffer));
                    alSourcei(voice.id, AL_LOOPING, AL_FALSE);
                    alSourcef(voice.id, AL_SEC_OFFSET, float(v.pos));
                }
            }
            if (voice.id) {
                // PlayOneShot accepts scales above 1, but here they count as 1.
                Place(voice.id, s, s.effectiveVolume() * std::clamp(v.volumeScale, 0.f, 1.f));
                const ALint st = State(voice.id);
                if (s.isPaused() && st == AL_PLAYING) alSourcePause(voice.id);
                // AL_STOPPED is left out on purpose: the device has finished the shot, and playing
                // it again would repeat it until the source drops it.
                if (!s.isPaused() && (st == AL_INITIAL || st == AL_PAUSED)) alSourcePlay(voice.id);
            }
            kept.push_back(voice);
        }
        // What remains matched no wanted shot.
        for (; j < t.shots.size(); ++j) {
            alSourceStop(t.shots[j].id);
            alDeleteSources(1, &t.shots[j].id);
        }
        t.shots = std::move(kept);
    }
};

DeviceAudioOutput::DeviceAudioOutput(std::filesystem::path contentRoot) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(contentRoot);
    impl_->device = alcOpenDevice(nullptr);
    if (impl_->device) impl_->context = alcCreateContext(impl_->device, nullptr);
    // On failure both pointers return to null, the state that open and ~Impl test, so nothing is
    // released twice and Render does nothing.
    if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
        log::Warning("sound: no audio device could be opened; playing silently");
        if (impl_->context) alcDestroyContext(impl_->context);
        if (impl_->device) alcCloseDevice(impl_->device);
        impl_->context = nullptr;
        impl_->device = nullptr;
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
DeviceAudioOutput::~DeviceAudioOutput() = default;

bool DeviceAudioOutput::open() const { return impl_->context != nullptr; }

// Sets the listener, then updates a track for each enabled source and frees the tracks of sources
// no longer listed. With no listener the device keeps the last pose it was given.
void DeviceAudioOutput::Render(const AudioSystem& audio) {
    if (!open()) return;
    Impl& m = *impl_;
    alListenerf(AL_GAIN, audio.listenerVolume());
    if (const AudioListener* l = audio.listener()) {
        ALfloat pos[3], fwd[3], up[3];
        ToAl(l->entity()->position(), pos);
        ToAl(l->entity()->forward(), fwd);
        ToAl(l->entity()->up(), up);
        const ALfloat orient[6] = {fwd[0], fwd[1], fwd[2], up[0], up[1], up[2]};
        alListenerfv(AL_POSITION, pos);
        alListenerfv(AL_ORIENTATION, orient);
    }
    for (Track& t : m.tracks) t.seen = false;
    for (const AudioSource* s : audio.sources()) {
        Track* t = nullptr;
        // The address alone is not enough, since a new source may be created where a dead one was;
        // `ref` must still lead to it as well.
        for (Track& k : m.tracks)
            if (k.key == s && k.ref.get() == s) t = &k;
        if (!t) {
            // A source that has nothing to play gets no track until it does.
            if (!s->playingClip() && s->oneShots().empty()) continue;
            t = &m.tracks.emplace_back();
            t->ref = const_cast<AudioSource*>(s);
            t->key = s;
        }
        t->seen = true;
        m.SyncMain(*t, *s);
        m.SyncShots(*t, *s);
    }
    // Disabled and destroyed sources were not marked above. Their device voices are freed before
    // the erase, which would lose the ids.
    for (Track& t : m.tracks)
        if (!t.seen) Impl::Free(t);
    std::erase_if(m.tracks, [](const Track& t) { return !t.seen; });
}

// Asks the device rather than the sources, so paused, finished and silent voices do not count.
int DeviceAudioOutput::voicesPlaying() const {
    int n = 0;
    for (const Track& t : impl_->tracks) {
        if (t.main && Impl::State(t.main) == AL_PLAYING) ++n;
        for (const Voice& v : t.shots)
            if (v.id && Impl::State(v.id) == AL_PLAYING) ++n;
    }
    return n;
}

bool DeviceAudioAvailable() { return true; }

#else

// Empty, but it must be a complete type for make_unique and the destructor.
struct DeviceAudioOutput::Impl {};
DeviceAudioOutput::DeviceAudioOutput(std::filesystem::path) : impl_(std::make_unique<Impl>()) {
    log::Warning("sound: this build has no audio device output; playing silently");
}
DeviceAudioOutput::~DeviceAudioOutput() = default;
bool DeviceAudioOutput::open() const { return false; }
void DeviceAudioOutput::Render(const AudioSystem&) {}
int DeviceAudioOutput::voicesPlaying() const { return 0; }
bool DeviceAudioAvailable() { return false; }

#endif

}  // namespace ih

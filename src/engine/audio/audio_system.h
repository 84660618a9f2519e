#pragma once
// The audio facility of a world: the enabled sources and listeners, the global listener
// volume, and the output that plays them (null when headless). Each frame's end it advances
// every source (audio_source.h) and hands the state to the output. Add it once per world,
// between frames, with InstallAudio.
#include <memory>
#include <vector>

#include "engine/core/dense_list.h"
#include "engine/core/system.h"

namespace ih {

class AudioSource;
class AudioListener;
class AudioSystem;
class World;

// Plays what the sources say. A window build puts a real device here.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Render(const AudioSystem& audio) = 0;
};

class NullAudioOutput final : public AudioOutput {
public:
    void Render(const AudioSystem&) override {}
};

class AudioSystem : public System {
public:
    AudioSystem();
    float listenerVolume() const { return listenerVolume_; }
    const std::vector<AudioSource*>& sources() const { return sources_.items(); }
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
    void SetOutput(std::unique_ptr<AudioOutput> out);
    AudioOutput& output() { return *output_; }

    void OnFrameEnd() override;

    // Called by sources and listeners as they are enabled and disabled.
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void Add(AudioListener* l);
    void Remove(AudioListener* l);

private:
    friend struct AudioListenerVolume;
    float listenerVolume_ = 1;
    DenseList<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // in the order they were enabled
    std::unique_ptr<AudioOutput> output_;
};

// Adds the audio system unless the world has one, taking in sources and listeners enabled
// before it existed. Call between frames.
AudioSystem& InstallAudio(World& w);

}  // namespace ih

#pragma once
// Real sound for the window build: every playing source's clip file (WAV or OGG under the
// content folder, decoded with libsndfile) through the default OpenAL device, with volume,
// pitch, loop, pause, one-shots, position for 3D sources and the listener volume. The engine's
// source state is the truth: the device follows it each frame (a restart or a jump of more
// than a moment seeks). A clip without a file, a file that cannot be read or no device at all
// is silence with a warning; nothing else changes. Headless runs keep NullAudioOutput.
#include <filesystem>
#include <memory>

#include "engine/audio/audio_system.h"

namespace ih {

class DeviceAudioOutput final : public AudioOutput {
public:
    explicit DeviceAudioOutput(std::filesystem::path contentRoot);
    ~DeviceAudioOutput() override;
    // A device is open (false: everything stays silent).
    bool open() const;
    void Render(const AudioSystem& audio) override;
    // Sounds the device is playing now (main clips and one-shots).
    int voicesPlaying() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether this build has a sound device output at all.
bool DeviceAudioAvailable();

}  // namespace ih

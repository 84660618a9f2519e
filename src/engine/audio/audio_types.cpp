/*
 * Enters the audio asset and both audio components in the shared type registry.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"

namespace ih {

void RegisterAudioTypes() {
    Types().Add<AudioClip>();
    Types().Add<AudioSource>();
    Types().Add<AudioListener>();
}

}  // namespace ih

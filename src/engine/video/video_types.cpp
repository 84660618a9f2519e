/*
 * Adds VideoClip to the type registry.
 */
#include "engine/video/video_types.h"

#include "engine/video/video_clip.h"

namespace ih {

void RegisterVideoTypes() {
    Types().Add<VideoClip>();
}

}  // namespace ih

#pragma once
// A full-screen video as a data asset, found by its file name.
//   {"type": "VideoClip", "id": "robotVideo", "file": "Robot.mp4", "length": 3.5}
#include <string>

#include "engine/core/asset.h"

namespace ih {

class VideoClip : public Asset {
    IH_OBJECT(VideoClip, Asset)
public:
    static void Describe(TypeBuilder<VideoClip>& t) {
        t.Field("file", &VideoClip::file).Field("length", &VideoClip::length);
    }
    std::string file;  // "Robot.mp4"; also found by the last part of a path
    float length = 0;  // seconds of real time
};

}  // namespace ih

#pragma once
// A sound as a data asset: its length, and the file under the content folder that a real
// output will decode later. Headless, only the length matters.
//   {"type": "AudioClip", "id": "buttonSound", "length": 0.25, "file": "audio/button.ogg"}
#include <string>

#include "engine/core/asset.h"

namespace ih {

class AudioClip : public Asset {
    IH_OBJECT(AudioClip, Asset)
public:
    static void Describe(TypeBuilder<AudioClip>& t) {
        t.Field("length", &AudioClip::length).Field("file", &AudioClip::file);
    }
    float length = 0;  // seconds at pitch 1
    std::string file;
};

}  // namespace ih

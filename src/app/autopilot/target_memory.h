#pragma once
// What a player keeps in mind of the targets once they leave the screen: where each was last
// seen, how it moved, and when. A target that should be in the picture (or on the minimap)
// where it was last seen, and is not, is gone: shot down, or driven away.
#include <cstdint>
#include <string>
#include <vector>

#include "app/autopilot/field_view.h"

namespace ih {

struct Remembered {
    uint64_t id = 0;
    ThingKind kind = ThingKind::Marker;
    bool hostile = false;
    bool objective = false;
    std::string icon;
    Vec3 position{0};  // where last seen
    Vec3 velocity{0};  // smoothed over about 0.3 s
    float seenAt = 0;  // game time
    bool seenNow = false;
    float missed = 0;  // seconds it should have been seen and was not
    Vec3 sample{0};    // where it was when its velocity was last measured
    float sampleAt = 0;
};

class TargetMemory {
public:
    void Clear() { known_.clear(); }
    void Update(const FieldView& v);
    const std::vector<Remembered>& all() const { return known_; }
    const Remembered* Find(uint64_t id) const;
    void Forget(uint64_t id);
    // Where it is now if it kept its course (a moving thing for at most a few seconds).
    Vec3 Predict(const Remembered& r, float now) const;

private:
    std::vector<Remembered> known_;
    float lastTime_ = -1;
};

}  // namespace ih

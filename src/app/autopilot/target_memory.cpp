#include "app/autopilot/target_memory.h"

#include <algorithm>
#include <cmath>

namespace ih {

namespace {

constexpr float kLookCone = 0.94f;   // cos 20 degrees: well inside the picture
constexpr float kLookRange = 150;    // from the player: short of the 160 m a model shows at
constexpr float kMarkerRange = 60;   // well inside the minimap's square
constexpr float kMovingFor = 6;      // a moving thing out of sight is guessed at this long
constexpr float kGoneAfter = 0.4f;   // seconds missed where it should show
// Things move on physics steps, not every frame: velocities are measured over a few steps.
constexpr float kSampleEvery = 0.1f;

}  // namespace

const Remembered* TargetMemory::Find(uint64_t id) const {
    for (const Remembered& r : known_)
        if (r.id == id) return &r;
    return nullptr;
}

void TargetMemory::Forget(uint64_t id) {
    std::erase_if(known_, [&](const Remembered& r) { return r.id == id; });
}

Vec3 TargetMemory::Predict(const Remembered& r, float now) const {
    const float dt = std::clamp(now - r.seenAt, 0.0f, kMovingFor);
    return r.position + r.velocity * dt;
}

void TargetMemory::Update(const FieldView& v) {
    const float now = v.gameTime;
    const float dt = lastTime_ >= 0 ? std::max(0.0f, now - lastTime_) : 0.0f;
    lastTime_ = now;
    for (Remembered& r : known_) r.seenNow = false;
    for (const SeenThing& t : v.things) {
        if (!t.hostile && !t.objective) continue;
        auto it = std::find_if(known_.begin(), known_.end(), [&](const Remembered& r) { return r.id == t.id; });
        if (it == known_.end()) {
            known_.push_back({t.id, t.kind, t.hostile, t.objective, t.icon, t.position, Vec3(0), now, true, 0,
                              t.position, now});
            continue;
        }
        const float sdt = now - it->sampleAt;
        if (now - it->seenAt >= 1) {
            it->velocity = Vec3(0);  // out of sight too long to say how it moved
            it->sample = t.position;
            it->sampleAt = now;
        } else if (sdt >= kSampleEvery) {
            const Vec3 seen = (t.position - it->sample) / sdt;
            it->velocity += (seen - it->velocity) * std::min(1.0f, sdt / 0.3f);
            it->sample = t.position;
            it->sampleAt = now;
        }
        it->position = t.position;
        it->seenAt = now;
        it->seenNow = true;
        it->missed = 0;
        it->hostile = t.hostile;
    }
    if (dt <= 0) return;  // the game stands still: nothing can have gone
    const Vec3 eye = v.cameraPosition;
    const Vec3 look = glm::length(v.cameraForward) > 1e-4f ? glm::normalize(v.cameraForward) : Vec3(0, 0, 1);
    std::erase_if(known_, [&](Remembered& r) {
        if (r.seenNow) return false;
        const bool moving = glm::length(r.velocity) > 0.5f;
        if (moving && now - r.seenAt > kMovingFor) return true;
        const Vec3 p = Predict(r, now);
        const Vec3 d = p - eye;
        const float dist = glm::length(d);
        const bool inPicture =
            dist > 1 && glm::length(p - v.position) < kLookRange && glm::dot(d / dist, look) > kLookCone;
        const Vec3 flat = p - v.position;
        const bool onMap = !r.icon.empty() && std::sqrt(flat.x * flat.x + flat.z * flat.z) < kMarkerRange;
        r.missed = inPicture || onMap ? r.missed + dt : 0;
        return r.missed > kGoneAfter;
    });
}

}  // namespace ih

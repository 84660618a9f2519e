#pragma once
// The last casts made through the entity-level Raycast and Linecast, for the debug overlay. A
// fixed ring overwritten in place: recording is a few stores, never an allocation.
#include <cstdint>

#include "engine/core/math.h"

namespace ih {

struct CastRecord {
    Vec3 from{0.0f};
    Vec3 to{0.0f};  // the hit point, or where the cast ends
    bool hit = false;
};

class CastLog {
public:
    static constexpr int kCapacity = 32;  // a power of two
    // A ray of unlimited length is kept this long.
    static constexpr float kUnboundedLength = 1000.0f;

    void Record(const Vec3& from, const Vec3& to, bool hit) {
        CastRecord& r = ring_[total_ & (kCapacity - 1)];
        r.from = from;
        r.to = to;
        r.hit = hit;
        ++total_;
    }
    void Clear() { total_ = 0; }
    // Records kept, at most kCapacity.
    int size() const { return total_ < kCapacity ? int(total_) : kCapacity; }
    uint64_t total() const { return total_; }  // recorded since the start or Clear()
    // 0 is the oldest kept, size() - 1 the newest.
    const CastRecord& operator[](int i) const {
        return ring_[(total_ - uint64_t(size()) + uint64_t(i)) & (kCapacity - 1)];
    }

private:
    CastRecord ring_[kCapacity];
    uint64_t total_ = 0;
};

}  // namespace ih

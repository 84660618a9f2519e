/*
 * Draws all its values from one 64-bit Mersenne Twister, so the same seed and the same sequence of
 * calls repeat the same results. An added or dropped draw shifts everything after it.
 */
#pragma once
// One seeded generator per world. An integer range excludes its upper bound; a float range
// includes both ends.
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace ih {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    uint32_t NextU32() { return static_cast<uint32_t>(gen_()); }
    int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
        // An empty or reversed range returns the minimum without using up a draw.
        if (maxExclusive <= minInclusive) return minInclusive;
        // Widened first because the difference can exceed 32 bits signed: -2147483648 to
        // 2147483647 spans 4294967295.
        const uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
        return int32_t(minInclusive + int64_t(gen_() % span));
    }
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * Value();
    }
    float Value() { return float(double(NextU32()) / 4294967295.0); }  // [0, 1]
    float Value01Exclusive() { return float(double(NextU32()) / 4294967296.0); }  // [0, 1)
    Vec3 InsideUnitSphere() {
        // Points outside the sphere are redrawn, which keeps the spread even but makes the number
        // of draws vary.
        for (;;) {
            Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }
    Vec2 InsideUnitCircle() {
        for (;;) {
            Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }

private:
    std::mt19937_64 gen_;
};

}  // namespace ih

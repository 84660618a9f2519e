#pragma once
// "stats" trace lines for long runs (scripts/soak.sh): every N frames, the live entity count,
// the enemy pool's copies and free entries, and the process's resident memory. What grows
// here over a long session is a leak.
#include <cstdint>

#include "engine/core/system.h"

namespace ih {

class StatsWriter : public System {
public:
    explicit StatsWriter(long every) : every_(every > 0 ? every : 1) {}
    void OnFrameEnd() override;

private:
    long every_;
};

// The process's resident set in KiB, 0 where the system does not say.
uint64_t ResidentKiB();

}  // namespace ih

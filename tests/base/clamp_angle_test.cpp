// The angle clamp of the flight and gun aiming code, over a table of engine angles (0..360).
#include "base/clamp_angle.h"

#include <gtest/gtest.h>

namespace {

struct ClampCase {
    float angle, min, max, want;
};

class ClampAngleTable : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampAngleTable, GivesTheAngleWithinTheLimits) {
    const ClampCase c = GetParam();
    EXPECT_FLOAT_EQ(ironhawk::ClampAngle(c.angle, c.min, c.max), c.want)
        << c.angle << " in " << c.min << ".." << c.max;
}

INSTANTIATE_TEST_SUITE_P(
    AroundZero, ClampAngleTable,
    ::testing::Values(ClampCase{350, -30, 30, -10},  // a small tilt below the horizon reads as 350
                      ClampCase{40, -30, 30, 30},     // above: the nearer limit is the upper one
                      ClampCase{200, -30, 30, -30},   // far round: nearer to -30 the short way
                      ClampCase{15, -30, 30, 15},     // inside: unchanged
                      ClampCase{0, -30, 30, 0},
                      ClampCase{330, -30, 30, -30},   // exactly on the lower limit after a turn
                      ClampCase{30, -30, 30, 30},     // exactly on the upper limit
                      ClampCase{180, -30, 30, 30},    // both limits 150 away: the upper one
                      ClampCase{350, -10, 10, -10},   // the truck turret's limits
                      ClampCase{355, -10, 10, -5},
                      ClampCase{345, -10, 10, -10},
                      ClampCase{20, -10, 10, 10},
                      ClampCase{5, -10, 10, 5},
                      ClampCase{300, -60, 10, -60},   // uneven limits of an anti-aircraft gun
                      ClampCase{320, -60, 10, -40},
                      ClampCase{100, -60, 10, 10}));

INSTANTIATE_TEST_SUITE_P(
    AboveZero, ClampAngleTable,
    ::testing::Values(ClampCase{30, 10, 50, 30},   // inside: unchanged
                      ClampCase{5, 10, 50, 10},    // just below: nearer to 10
                      ClampCase{100, 10, 50, 50},  // above: nearer to 50
                      ClampCase{350, 10, 50, 10},  // -10 the short way: nearer to 10
                      ClampCase{250, 10, 50, 10},  // 120 from 10, 160 from 50
                      ClampCase{10, 10, 50, 10}));

INSTANTIATE_TEST_SUITE_P(
    ZeroAndBelow, ClampAngleTable,
    ::testing::Values(ClampCase{20, 0, 30, 20},    // a limit of 0: a plain clamp
                      ClampCase{350, 0, 30, 30},   // no turn when a limit is 0
                      ClampCase{-20, -30, -10, -20},
                      ClampCase{350, -30, -10, -10},
                      ClampCase{20, 30, 10, 10}));  // limits the wrong way round: no crash

}  // namespace

/*
 * Feeds an input axis good, out-of-range and non-finite values in turn, and checks after each one
 * what both axes read and whether an error was logged.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures/log_capture.h"

namespace {

using namespace ih;

TEST(InputAxes, NonFiniteValuesAreRefusedAndKeepTheLastValue) {
    fixtures::ExpectedErrors expected{"ignored a non-finite value for axis"};
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    World world;
    Input* in = world.AddSystem<Input>();
    fixtures::LogCapture log;
    // Steps build on each other, so their order matters. Values beyond the range are limited, 3 to
    // 1 and -7 to -1, while NaN and infinity leave the last good value. A good value also lets the
    // next bad one on that axis be logged again.
    struct Step {
        const char* axis;
        float set;
        float h, v;   // Horizontal and Vertical afterwards
        bool logged;  // this step wrote an error
    } steps[] = {
        {"Horizontal", 0.5f, 0.5f, 0, false},
        {"Horizontal", kNaN, 0.5f, 0, true},
        {"Horizontal", kInf, 0.5f, 0, false},  // same axis still broken: said once
        {"Horizontal", -kInf, 0.5f, 0, false},
        {"Vertical", kNaN, 0.5f, 0, true},  // another axis is another line
        {"Vertical", 3, 0.5f, 1, false},
        {"Vertical", -7, 0.5f, -1, false},
        {"Horizontal", -0.25f, -0.25f, -1, false},
        {"Horizontal", kNaN, -0.25f, -1, true},  // broken again after reading well
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.axis << " set " << s.set);
        // The capture spans all steps, so each step is judged by how much the count grew.
        const int before = log.Count("non-finite");
        in->SetAxis(s.axis, s.set);
        world.RunFrame(1 / 60.f);
        EXPECT_EQ(in->GetAxis("Horizontal"), s.h);
        EXPECT_EQ(in->GetAxis("Vertical"), s.v);
        EXPECT_EQ(log.Count("non-finite"), before + (s.logged ? 1 : 0));
    }
    EXPECT_EQ(log.Count("\"Vertical\""), 1);
}

}  // namespace

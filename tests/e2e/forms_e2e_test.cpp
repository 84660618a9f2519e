// The four forms end to end: the ironhawk command on the shipped content rides the motorbike,
// flies the flying bike, lands on the motorbike, flies again, gets off as the eagle and
// transforms back to the robot, taking hits in each; the trace's health lines show every form
// on one health value throughout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;

TEST(FormsEndToEnd, EveryFormTakesHitsAndAllKeepOneHealthValue) {
    fixtures::TempDir tmp;
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/forms_script.json", "--data", (tmp.root / "data").string(),
                                 "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> lines = fixtures::ParseTrace(r.out);

    Walk w(lines);
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/RobotControls/Bike"}});
    w.Next({{"ev", "health"}, {"by", "Bikes/Bike0"}, {"damage", 50.0}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/BikeControls/Fly"}});
    w.Next({{"ev", "health"}, {"by", "Bikes/FlyBike0"}, {"damage", 50.0}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/FlyBikeControls/Land"}});
    w.Next({{"ev", "health"}, {"by", "Bikes/Bike0"}, {"damage", 50.0}});  // "TakeDamage" this time
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/BikeControls/Fly"}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/FlyBikeControls/Exit"}});
    w.Next({{"ev", "video"}, {"file", "Car.mp4"}});  // after the flying bike: the eagle
    w.Next({{"ev", "health"}, {"by", "Eagle"}, {"damage", 50.0}});
    w.Next({{"ev", "video"}, {"file", "Robot.mp4"}});
    w.Next({{"ev", "health"}, {"by", "Robot"}});  // the guards' fire through the shooter kit

    // Every health line: six forms on one value, which falls by each hit's damage.
    double expected = 1500;
    std::set<std::string> hitForms;
    size_t count = 0;
    for (const json& l : lines) {
        if (l["ev"] != "health") continue;
        ++count;
        expected -= l["damage"].get<double>();
        hitForms.insert(l["by"].get<std::string>());
        ASSERT_EQ(l["forms"].size(), 6u) << l.dump();
        for (const auto& [form, value] : l["forms"].items())
            EXPECT_DOUBLE_EQ(value.get<double>(), expected) << form << " in " << l.dump();
    }
    EXPECT_GE(count, 6u);
    EXPECT_EQ(hitForms, (std::set<std::string>{"Bikes/Bike0", "Bikes/FlyBike0", "Eagle", "Robot"}));
    EXPECT_EQ(fixtures::Count(lines, {{"ev", "log"}, {"level", "error"}}), 0u);
}

}  // namespace

#pragma once
// One frame of play inside a level: look at the field, pick the tactics for the form in play
// and the level's targets, act through the hands. Air levels go to the air tactics when they
// want them; everything else is played on foot by the robot.
#include <cstdint>
#include <optional>
#include <string>

#include "app/autopilot/eagle_tactics.h"
#include "app/autopilot/field_view.h"
#include "app/autopilot/hover_tactics.h"
#include "app/autopilot/robot_tactics.h"

namespace ih {

class World;
class PlayerHands;
class Input;

class FieldPilot {
public:
    FieldPilot(World& w, PlayerHands& hands, uint64_t seed);

    void BeginLevel();     // a new level or a restart: hands released, memory cleared
    void Frame(float dt);  // call after PlayerHands::BeforeFrame, before the world's frame

    const FieldView& view() const { return view_; }
    // What it is doing ("robot: fight", "eagle: ..."), for progress lines and test failures.
    std::string status() const;

private:
    bool GroundBelow() const;

    World& w_;
    PlayerHands& hands_;
    uint64_t seed_;
    FieldView view_;
    RobotTactics robot_;
    EagleTactics eagle_;
    HoverTactics hover_;
    PlayerForm lastForm_ = PlayerForm::None;
    float sinceSwitch_ = 0, sinceTransform_ = 1e9f, sinceLand_ = 0;
    std::optional<Vec3> land_;  // walkable ground to fly back to
    std::string mode_;
};

}  // namespace ih

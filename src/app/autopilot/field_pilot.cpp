#include "app/autopilot/field_pilot.h"

#include "app/autopilot/player_hands.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace ih {

FieldPilot::FieldPilot(World& w, PlayerHands& hands, uint64_t seed) : w_(w), hands_(hands), seed_(seed), robot_(seed), eagle_(w) {}

void FieldPilot::BeginLevel() {
    hands_.ReleaseAll();
    robot_.Begin();
    eagle_.BeginLevel();
    hover_.BeginLevel();
    lastForm_ = PlayerForm::None;
    sinceSwitch_ = 0;
    mode_ = "begin";
}

std::string FieldPilot::status() const {
    const std::string what = mode_ == "eagle" ? eagle_.Status() : mode_ == "hover eagle" ? hover_.Status() : robot_.status();
    return mode_ + ": " + what;
}

void FieldPilot::Frame(float dt) {
    Input* in = w_.GetSystem<Input>();
    if (!in) return;
    LookAtField(w_, *in, view_);
    if (view_.form != lastForm_) {
        hands_.ReleaseAll();  // a new form has new controls
        lastForm_ = view_.form;
        sinceSwitch_ = 0;
    }
    sinceSwitch_ += dt;

    // The air tactics take the level when it needs them, before the ground tactics.
    if (hover_.Wants(view_)) {
        mode_ = "hover eagle";
        hover_.Frame(view_, hands_, dt);
        return;
    }
    if (eagle_.Wants(view_)) {
        mode_ = "eagle";
        eagle_.Frame(view_, hands_, dt);
        return;
    }

    switch (view_.form) {
    case PlayerForm::Robot:
        mode_ = "robot";
        robot_.Frame(w_, view_, hands_, dt);
        break;
    case PlayerForm::Eagle:
        // On foot is how the ground levels are played: down and back to the robot (a
        // session after the first starts as the eagle).
        mode_ = "back to the robot";
        eagle_.ToRobot(view_, hands_, dt);
        break;
    case PlayerForm::Motorbike:
    case PlayerForm::FlyingBike:
        mode_ = "off the bike";
        if (sinceSwitch_ > 1.0f && !hands_.busy()) {
            hands_.Press("X");
            sinceSwitch_ = 0;
        }
        break;
    case PlayerForm::HoverEagle:
    case PlayerForm::None:
        mode_ = "waiting";  // a video, a panel, or no player yet
        break;
    }
}

}  // namespace ih

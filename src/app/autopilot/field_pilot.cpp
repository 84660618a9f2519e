#include "app/autopilot/field_pilot.h"

#include <algorithm>
#include <cmath>

#include "app/autopilot/player_hands.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/scene_queries.h"

namespace ih {

FieldPilot::FieldPilot(World& w, PlayerHands& hands, uint64_t seed) : w_(w), hands_(hands), seed_(seed), robot_(seed), eagle_(w) {}

void FieldPilot::BeginLevel() {
    hands_.ReleaseAll();
    robot_.Begin();
    eagle_.BeginLevel();
    hover_.BeginLevel();
    lastForm_ = PlayerForm::None;
    sinceSwitch_ = 0;
    sinceTransform_ = 1e9f;
    land_.reset();
    mode_ = "begin";
}

std::string FieldPilot::status() const {
    const std::string what = mode_ == "eagle" ? eagle_.Status() : mode_ == "hover eagle" ? hover_.Status() : robot_.status();
    return mode_ + ": " + what;
}

// Something the robot can stand on under the form in play (the sea and the city's edge have
// nothing).
bool FieldPilot::GroundBelow() const {
    auto hit = Raycast(w_, view_.position, Vec3(0, -1, 0), 300, LayerMask::kDefault, QueryTriggers::Ignore);
    return hit && hit->normal.y > 0.7f;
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
    sinceTransform_ += dt;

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
        if (GroundBelow()) {
            // Straight down onto it: the robot lands where the eagle was.
            hands_.Hold("R", false);
            hands_.Axis("Horizontal", 0);
            if (sinceSwitch_ > 0.3f && sinceTransform_ > 3 && !hands_.busy()) {
                hands_.Press("T");
                sinceTransform_ = 0;
            }
        } else {
            // Over the sea or off the city: turn toward the nearest walkable ground and fly there.
            sinceLand_ += dt;
            if (!land_ || sinceLand_ > 1) {
                land_ = GroundPoint(w_, Vec3(view_.position.x, 0, view_.position.z), 250);
                sinceLand_ = 0;
            }
            const float turn = land_ ? TurnTowards(view_.position, view_.yawDegrees, *land_) : 90.f;
            hands_.Axis("Horizontal", std::clamp(turn / 45, -1.f, 1.f));
            hands_.Axis("Vertical", 0);
            hands_.Hold("R", std::abs(turn) < 60);
        }
        break;
    case PlayerForm::Motorbike:
        // The robot's tactics ride it, or get off it when they don't want it.
        mode_ = "motorbike";
        robot_.Frame(w_, view_, hands_, dt);
        break;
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

/*
 * Turns the panel's key codes into smoothed inputs and the inputs into forces on the eagle's body.
 * OnKeyPressed, subscribed in OnStart, only updates hMove and hMoveRo, apart from the turn torque
 * and the engine sound; OnPhysicsStep reads them back to push, turn and lean the model. Lift goes
 * round this path and reads the stick directly. The contact callbacks set IsOnGround, which makes
 * OnKeyPressed ignore the direction codes.
 */
#include "player/helicopter_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/joystick_axes.h"
#include "engine/physics/contact_info.h"
#include "engine/runtime/trace.h"
#include "player/control_panel.h"
#include "player/landing_check.h"

namespace ironhawk {

namespace {

// Because t is held within 0..1, a long step lands on b at most and cannot overshoot it.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

bool TagHas(const ih::Entity* e, std::string_view part) {
    return e && e->tag().find(part) != std::string::npos;
}

// A released axis goes back by one step toward 0 and stops there.
float Decay(float v, float dt) {
    // The result is a change to add, not the new value: for v 0.01 and dt 0.02 it is -0.01, which
    // brings the axis to exactly 0.
    if (v > 0) return -std::min(dt, v);
    if (v < 0) return std::min(dt, -v);
    return 0;
}

}  // namespace

void HelicopterController::Describe(ih::TypeBuilder<HelicopterController>& t) {
    t.Field("HelicopterSound", &HelicopterController::HelicopterSound)
        .Field("ControlPanel", &HelicopterController::ControlPanel)
        .Field("HelicopterModel", &HelicopterController::HelicopterModel)
        .Field("TurnForce", &HelicopterController::TurnForce)
        .Field("ForwardForce", &HelicopterController::ForwardForce)
        .Field("ForwardTiltForce", &HelicopterController::ForwardTiltForce)
        .Field("TurnTiltForce", &HelicopterController::TurnTiltForce)
        .Field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent)
        .Field("turnForcePercent", &HelicopterController::turnForcePercent)
        .Field("helionoff", &HelicopterController::helionoff)
        .Field("eagleAnimator", &HelicopterController::eagleAnimator)
        .Field("bomb", &HelicopterController::bomb)
        .Field("upForce", &HelicopterController::upForce)
        .Field("myMin", &HelicopterController::myMin)
        .Field("MyMax", &HelicopterController::MyMax)
        .Op("DropBomb", &HelicopterController::DropBomb)
        .Op("EngineForceSound", &HelicopterController::SetEngineForceSoundOp);
}

void HelicopterController::EngineForceSound(float value) {
    engineForceSound_ = value;
    // The pitch stops rising at a value of 48 (48 / 40 = 1.2), well before the engine force
    // reaches its cap of 75.
    if (ih::AudioSource* s = HelicopterSound.get()) s->pitch = std::clamp(value / 40.0f, 0.0f, 1.2f);
}

void HelicopterController::OnStart() {
    EngineForceSound(kIdleEngineSound);
    park = world().FindObjectOfType<LandingCheck>();
    // The type needs its namespace here because the member ControlPanel hides it inside the class.
    if (ironhawk::ControlPanel* panel = ControlPanel.get())
        panel->KeyPressed.Add(ih::Callback<const PressedKeyCodes&>::Bind(this, &HelicopterController::OnKeyPressed));
    else
        ih::log::Warning("{}: no control panel; the sticks do not reach it", entity()->name());
}

void HelicopterController::OnPhysicsStep() {
    ih::Rigidbody* body = HelicopterModel.get();
    if (!body) return;
    const float dt = world().time().deltaTime;
    Lift(*body);
    Move(*body, dt);
    Tilt(dt);
    // A second forward push on top of the one in Move, fed by the BackRotate code instead of
    // ForwardPressed.
    body->AddRelativeForce({0, 0, std::max(0.0f, hMoveRo.y * ForwardForce * 2.5f * body->mass)});
}

void HelicopterController::Lift(ih::Rigidbody& body) {
    const float v = ih::joystick::Axis(world(), ih::joystick::kV1);
    // The push comes straight from the stick, so 0.5 with upForce 1000 gives 500, and a negative
    // axis pushes down. EngineForce has no part in it and is only reset when the stick is centred.
    body.AddRelativeForce({0, v * upForce, 0});
    if (v == 0) EngineForce = 0;
}

void HelicopterController::Move(ih::Rigidbody& body, float dt) {
    // Forward speed changes how sharply it turns. With the default factors and hMove.x at 1, no
    // forward input gives 3 * 1 = 3, while full forward input gives 3 * |1.5 - 1| = 1.5. Backward
    // input leaves the turn at 3, since the blend is held at 0.
    const float turn =
        TurnForce * Lerp(hMove.x, hMove.x * std::fabs(turnTiltForcePercent - std::fabs(hMove.y)), std::max(0.0f, hMove.y));
    hTurn = Lerp(hTurn, turn, dt * TurnForce);
    // Negative input gives no reverse force; it only tilts the model back. The mass factor keeps
    // the acceleration the same for a heavy or a light body.
    body.AddRelativeForce({0, 0, std::max(0.0f, hMove.y * ForwardForce * 2.5f * body.mass)});
    // This replaces the whole angular velocity, so spin on x and z picked up from a collision is
    // wiped on each step; the lean comes from Tilt instead.
    body.SetAngularVelocity({0, hTurn * 5 * dt, 0});
}

void HelicopterController::Tilt(float dt) {
    hTilt.x = Lerp(hTilt.x, hMove.x * TurnTiltForce, dt);
    hTilt.y = Lerp(hTilt.y, hMove.y * ForwardTiltForce, dt);
    // HelicopterModel is not checked here, so call this only after the test in OnPhysicsStep. The
    // current yaw is written back unchanged, which leaves heading to the physics body.
    ih::Entity* self = HelicopterModel->entity();
    self->SetLocalEulerAngles({hTilt.y, self->localEulerAngles().y, -hTilt.x});
}

void HelicopterController::Turn(ih::Rigidbody& body, float sign) {
    // The signed torque is clamped, so myMin limits left turns and MyMax right ones. With mass
    // 100, no forward input and a range of -50..50, 130 is cut to 50 and 3750 is applied. Both
    // limits at their default 0 give no torque, and myMin must not exceed MyMax.
    const float torque = std::fabs((turnForcePercent - std::fabs(hMove.y)) * body.mass);
    body.AddRelativeTorque({0, 75 * std::clamp(sign * torque, myMin, MyMax), 0});
}

void HelicopterController::OnKeyPressed(const PressedKeyCodes& codes) {
    const float dt = world().time().fixedDeltaTime;
    // Each axis starts out decaying, and a direction code overwrites that with a full step. An
    // empty list therefore still brings the inputs back to 0, and of two opposite codes the later
    // one wins. At a step of 0.02 it takes 50 calls to go from 0 to 1.
    float tempY = Decay(hMove.y, dt);
    float tempX = Decay(hMove.x, dt);
    float tempRo = 0;
    ih::Rigidbody* body = HelicopterModel.get();
    for (PressedKeyCode code : codes) {
        switch (code) {
            case PressedKeyCode::SpeedUpPressed:
                EngineForce += 0.18f;
                EngineForceSound(engineForceSound_ + 0.18f);
                if (EngineForce > kMaxEngineForce) {
                    EngineForce = kMaxEngineForce;
                    EngineForceSound(kMaxEngineForce);
                }
                break;
            case PressedKeyCode::SpeedDownPressed:
                EngineForce -= 0.15f;
                // The sound can dip just under idle for one call, as from 30.1 to 29.9, and the
                // next call sets it back to 30.
                EngineForceSound(engineForceSound_ > kIdleEngineSound ? engineForceSound_ - 0.2f : kIdleEngineSound);
                if (EngineForce < 0) EngineForce = 0;
                break;
            case PressedKeyCode::ForwardPressed:
                if (!IsOnGround) tempY = dt;
                break;
            case PressedKeyCode::BackPressed:
                if (!IsOnGround) tempY = -dt;
                break;
            case PressedKeyCode::LeftPressed:
                if (!IsOnGround) {
                    tempX = -dt;
                    if (body) Turn(*body, -1);
                }
                break;
            case PressedKeyCode::RightPressed:
                if (!IsOnGround) {
                    tempX = dt;
                    if (body) Turn(*body, 1);
                }
                break;
            case PressedKeyCode::BackRotate:
                if (!IsOnGround) tempRo = dt;
                break;
            case PressedKeyCode::TurnLeftPressed:
            case PressedKeyCode::TurnRightPressed:
            case PressedKeyCode::ForwardRotate: break;
        }
    }
    hMove.x = std::clamp(hMove.x + tempX, -1.0f, 1.0f);
    hMove.y = std::clamp(hMove.y + tempY, -1.0f, 1.0f);
    hMoveRo.x = std::clamp(hMoveRo.x + tempRo, -1.0f, 1.0f);
    hMoveRo.y = std::clamp(hMoveRo.y + tempRo, -1.0f, 1.0f);
}

void HelicopterController::OnContactStart(const ih::ContactInfo& c) {
    const LandingCheck* landing = park.get();
    // A roof counts as ground only while the landing check approves it; a road or floor needs no
    // approval. Tags are matched by part, so a longer tag containing the word counts too.
    if (TagHas(c.entity, "Buildings") && landing && landing->dontdestroy) IsOnGround = true;
    if (TagHas(c.entity, "roadandfloor")) IsOnGround = true;
}

void HelicopterController::OnContactEnd(const ih::ContactInfo&) { IsOnGround = false; }

void HelicopterController::DropBomb() {
    ih::Entity* b = bomb.get();
    if (!b) {
        ih::log::Warning("{}: no bomb to drop", entity()->name());
        return;
    }
    // The hanging bomb stays as the source for later drops. Only the copy is switched on, so the
    // source may be kept inactive.
    ih::Entity* copy = world().Instantiate(*b, b->position(), b->rotation());
    if (!copy) return;
    copy->SetActive(true);
    if (ih::Trace::Of(world())) {
        const ih::Vec3 p = copy->position();
        ih::TraceEvent(world(), "bomb", {{"by", entity()->Path()}, {"at", {p.x, p.y, p.z}}});
    }
}

}  // namespace ironhawk

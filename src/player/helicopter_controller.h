#pragma once
// The hover eagle of the landing scenes: the right stick lifts it (a force along its own up),
// the control panel's commands ramp its forward and turn inputs by one step time per physics
// step, and those push it forward, turn and tilt it. While it stands on a road, a floor or a
// roof that its landing check approves, only lifting works. DropBomb lets a bomb fall.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/physics/rigidbody.h"
#include "player/pressed_key_code.h"

namespace ironhawk {

class ControlPanel;
class LandingCheck;

class HelicopterController : public ih::Component {
    IH_OBJECT(HelicopterController, ih::Component)
public:
    static void Describe(ih::TypeBuilder<HelicopterController>& t);

    static constexpr float kMaxEngineForce = 75;
    static constexpr float kIdleEngineSound = 30;  // pitch 0.75

    ih::Ref<ih::AudioSource> HelicopterSound;
    ih::Ref<LandingCheck> park;  // the eagle's landing check, found when the scene starts
    ih::Ref<ironhawk::ControlPanel> ControlPanel;
    ih::Ref<ih::Rigidbody> HelicopterModel;
    float TurnForce = 3;
    float ForwardForce = 10;
    float ForwardTiltForce = 20;  // degrees at full forward input
    float TurnTiltForce = 30;     // degrees at full turn input
    float turnTiltForcePercent = 1.5f;
    float turnForcePercent = 1.3f;
    ih::Ref<ih::Entity> helionoff;  // landing indicator, shown by the landing check
    ih::Ref<ih::Animator> eagleAnimator;
    float EngineForce = 0;       // climb accumulator, 0..75
    ih::Ref<ih::Entity> bomb;    // the bomb, copied where it hangs
    ih::Vec2 hMove{0.0f};        // x: turn input, y: forward input
    ih::Vec2 hTilt{0.0f};
    ih::Vec2 hMoveRo{0.0f};
    float hTurn = 0;
    bool IsOnGround = true;
    float upForce = 1000;
    float myMin = 0, MyMax = 0;  // turn torque range

    float EngineForceSound() const { return engineForceSound_; }
    // Also sets the engine sound's pitch to value / 40, within 0..1.2.
    void EngineForceSound(float value);

    void OnKeyPressed(const PressedKeyCodes& codes);
    void DropBomb();

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnContactStart(const ih::ContactInfo& c) override;
    void OnContactEnd(const ih::ContactInfo& c) override;

private:
    void Lift(ih::Rigidbody& body);
    void Move(ih::Rigidbody& body, float dt);
    void Tilt(float dt);
    void Turn(ih::Rigidbody& body, float sign);
    void SetEngineForceSoundOp(float value) { EngineForceSound(value); }
    float engineForceSound_ = 0;
};

}  // namespace ironhawk

/*
 * Turns stick readings into commands for the KeyPressed listeners and switches the eagle between
 * flying and perching. EngineOnOff is the hub: it flips the static heliEngineOnOff, then brings
 * sound, sticks, body and animator in line with it. Sound, body and animator are reached through
 * the hover controller, so OnEnable looks that up before it starts the flight. OnPhysicsStep sends
 * its commands whether the eagle flies or perches.
 */
#include "player/control_panel.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/kits/joystick_axes.h"
#include "engine/runtime/trace.h"
#include "player/helicopter_controller.h"

namespace ironhawk {

namespace {
const ih::Name kSitting = ih::Name::Of("Sitting");
const ih::Name kBackToFly = ih::Name::Of("BackToFly");
}  // namespace

void ControlPanel::Describe(ih::TypeBuilder<ControlPanel>& t) {
    // The static initialiser registers the reset once, however often Describe runs. Without the
    // reset, the static flag could carry its value from one run into the next.
    static const bool perRun = (ih::RunStatics::OnReset([] { heliEngineOnOff = false; }), true);
    (void)perRun;
    t.Field("MusicSound", &ControlPanel::MusicSound)
        .Field("SpeedUp", &ControlPanel::SpeedUp)
        .Field("SpeedDown", &ControlPanel::SpeedDown)
        .Field("Forward", &ControlPanel::Forward)
        .Field("Back", &ControlPanel::Back)
        .Field("Left", &ControlPanel::Left)
        .Field("Right", &ControlPanel::Right)
        .Field("TurnLeft", &ControlPanel::TurnLeft)
        .Field("TurnRight", &ControlPanel::TurnRight)
        .Field("MusicOffOn", &ControlPanel::MusicOffOn)
        .Field("js1", &ControlPanel::js1)
        .Field("js2", &ControlPanel::js2)
        .Field("rotjoystick", &ControlPanel::rotjoystick)
        .Field("eagleFlyImage", &ControlPanel::eagleFlyImage)
        .Field("eagleSitImage", &ControlPanel::eagleSitImage)
        .Op("EngineOnOff", &ControlPanel::EngineOnOff)
        .Op("EagleSit", &ControlPanel::EagleSit)
        .Op("BackToFly", &ControlPanel::BackToFly);
}

void ControlPanel::OnCreate() {
    // The key names are copied once here, so a later change to a field reaches neither keyCodes
    // nor musicKey_.
    keyCodes = {SpeedUp, SpeedDown, Forward, Back, Left, Right, TurnLeft, TurnRight};
    // Four is the most one step can give: one for forward or back, two for a sideways push, one
    // for climb or sink.
    commands_.reserve(4);
    musicKey_ = ih::Name::Of(MusicOffOn);
}

void ControlPanel::StartFlying() {
    // Clearing the flag first makes EngineOnOff take its starting branch, whatever the state was
    // before.
    heliEngineOnOff = false;
    EngineOnOff();
    if (HelicopterController* h = helii.get()) h->IsOnGround = false;
}

void ControlPanel::OnEnable() {
    helii = world().FindObjectOfType<HelicopterController>();
    StartFlying();
}

// OnEnable starts the flight as well. As StartFlying clears the flag, the second of the two calls
// starts the engine again instead of perching the eagle.
void ControlPanel::OnStart() { StartFlying(); }

// Null without a controller or when the controller has no sound; EngineOnOff then switches
// silently.
ih::AudioSource* ControlPanel::EngineSound() const {
    HelicopterController* h = helii.get();
    return h ? h->HelicopterSound.get() : nullptr;
}

void ControlPanel::ShowSticks(bool on) {
    if (ih::Entity* s = js1.get()) s->SetActive(on);
    if (ih::Entity* s = js2.get()) s->SetActive(on);
}

void ControlPanel::EngineOnOff() {
    ih::AudioSource* sound = EngineSound();
    // The flag still holds the state before the switch here: true means flying, so this branch
    // perches.
    if (heliEngineOnOff) {
        if (sound) sound->mute = true;
        heliEngineOnOff = false;
        ShowSticks(false);
        EagleSit();
    } else {
        if (sound) {
            sound->mute = false;
            sound->Play();
        }
        heliEngineOnOff = true;
        ShowSticks(true);
        BackToFly();
    }
    // Traced after the flip, so "engine" is the new state.
    if (ih::Trace::Of(world())) {
        HelicopterController* h = helii.get();
        ih::TraceEvent(world(), "hover", {{"by", h ? ih::ojson(h->entity()->Path()) : ih::ojson(nullptr)},
                                          {"engine", heliEngineOnOff}});
    }
}

void ControlPanel::EagleSit() {
    HelicopterController* h = helii.get();
    if (!h) return;
    if (ih::Rigidbody* body = h->HelicopterModel.get()) body->SetKinematic(true);
    if (ih::Animator* a = h->eagleAnimator.get()) {
        // The old flag is cleared before the new one is set, so the animator is not left with both
        // true. BackToFly keeps the same order the other way round.
        a->SetBool(kBackToFly, false);
        a->SetBool(kSitting, true);
    }
}

void ControlPanel::BackToFly() {
    HelicopterController* h = helii.get();
    if (!h) return;
    if (ih::Rigidbody* body = h->HelicopterModel.get()) body->SetKinematic(false);
    if (ih::Animator* a = h->eagleAnimator.get()) {
        a->SetBool(kSitting, false);
        a->SetBool(kBackToFly, true);
    }
}

void ControlPanel::OnPhysicsStep() {
    ih::World& w = world();
    const ih::Vec2 left = ih::joystick::LeftStick(w);
    leftJoystick = {left.x, left.y, 0};
    // Emptied first, so commands() describes this step alone.
    commands_.clear();
    // The limits are exclusive: a reading of exactly 0.5 gives nothing. A left stick at x 0.7, y
    // 0.55 gives ForwardPressed, TurnRightPressed and RightPressed, in that order.
    if (left.y > kMoveZone) commands_.push_back(PressedKeyCode::ForwardPressed);
    else if (left.y < -kMoveZone) commands_.push_back(PressedKeyCode::BackPressed);
    if (left.x > kTurnZone) {
        commands_.push_back(PressedKeyCode::TurnRightPressed);
        commands_.push_back(PressedKeyCode::RightPressed);
    } else if (left.x < -kTurnZone) {
        commands_.push_back(PressedKeyCode::TurnLeftPressed);
        commands_.push_back(PressedKeyCode::LeftPressed);
    }
    const ih::Vec2 right = ih::joystick::RightStick(w);
    rightJoystick = {right.x, right.y, 0};
    if (right.y > kLiftZone) commands_.push_back(PressedKeyCode::SpeedUpPressed);
    else if (right.y < -kLiftZone) commands_.push_back(PressedKeyCode::SpeedDownPressed);
    // An empty list is sent too, which tells the listeners that the sticks are at rest.
    if (!KeyPressed.empty()) KeyPressed.Invoke(commands_);
    ih::AudioSource* music = MusicSound.get();
    const ih::Input* in = w.GetSystem<ih::Input>();
    // The volume doubles as the "already started" mark: once it is 1, holding the key does not
    // restart the music at every step. A source whose volume is 1 from the outset is therefore not
    // started here.
    if (music && in && in->GetKey(musicKey_) && music->volume != 1) {
        music->volume = 1;
        music->Play();
    }
}

}  // namespace ironhawk

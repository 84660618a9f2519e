/*
 * Flies the eagle from the joystick, the throttle slider and the boost button, and carries its
 * health. OnFrame runs the chain: read the axes, push the body, turn the entity, limit its tilt,
 * refill the boost, fire, then hold the height within bounds. Thrust goes through the rigidbody,
 * while steering writes the rotation directly. Damage takes its own path: ApplyDamage lowers
 * currentHealh, passes the hit to the other forms through the shared event and fails the level on
 * death. OnFrame derives isdead from the same health, and the model state and flight sounds follow
 * it.
 */
#include "player/jet_controller.h"

#include <algorithm>
#include <cmath>

#include "base/clamp_angle.h"
#include "base/game_session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/joystick_axes.h"
#include "engine/kits/launcher_controller.h"
#include "engine/render/model_renderer.h"
#include "engine/runtime/scene_manager.h"
#include "player/event_manager_tamsel.h"
#include "services/velk_analytics_manager.h"

namespace ironhawk {

void JetController::Describe(ih::TypeBuilder<JetController>& t) {
    t.Field("movementSpeed", &JetController::movementSpeed)
        .Field("upDownSpeed", &JetController::upDownSpeed)
        .Field("rotaionSpeed", &JetController::rotaionSpeed)
        .Field("rb", &JetController::rb)
        .Field("sld", &JetController::sld)
        .Field("currentHealh", &JetController::currentHealh)
        .Field("maxHealth", &JetController::maxHealth)
        .Field("healthSlider", &JetController::healthSlider)
        .Field("trailsObj", &JetController::trailsObj)
        .Field("audioS", &JetController::audioS)
        .Field("sunds", &JetController::sunds)
        .Field("clipEagle", &JetController::clipEagle)
        .Field("timeToPlayAudio", &JetController::timeToPlayAudio)
        .Field("health", &JetController::health)
        .Op("ShootDown", &JetController::ShootDown)
        .Op("ShootUp", &JetController::ShootUp)
        .Op("OnBoostDown", &JetController::OnBoostDown)
        .Op("OnBoostUp", &JetController::OnBoostUp)
        .Op("sldValueChanged", &JetController::sldValueChanged)
        .Op("ChangeWeapon", &JetController::ChangeWeapon)
        .Op("TurnOnOffCrossHair", &JetController::TurnOnOffCrossHair)
        .Op("ApplyDamage", &JetController::ApplyDamage)
        .Op("CheckAlive", &JetController::CheckAlive)
        .Op("PlayAudioSourceSound", &JetController::PlayAudioSourceSound)
        .Op("LoadFirstScene", &JetController::LoadFirstScene)
        .Op("aircraftJoyInput", &JetController::aircraftJoyInput)
        .Op("touchUp", &JetController::touchUp)
        .Op("UpdateSlider", &JetController::UpdateSlider)
        .Op("SetHealth", &JetController::SetHealth)
        .Op("HeathSetting", &JetController::HeathSetting)
        .Op("OnRevive", &JetController::OnRevive);
}

float JetController::ClampAngle(float angle, float min, float max) {
    return ironhawk::ClampAngle(angle, min, max);
}

void JetController::OnStart() {
    if (!rb) rb = GetComponent<ih::Rigidbody>();
    if (!audioS) audioS = GetComponent<ih::AudioSource>();
    health.currentHealth = health.totalHealth;
    boostPower = kBoostReserve;
}

// The same text as the op registered in Describe; keep the two equal.
static constexpr ih::Name kFlightSound{"PlayAudioSourceSound"};

void JetController::OnEnable() {
    // Looked up on each enable and possibly null, which ApplyDamage allows for.
    eventManagerTamsel = EventManagerTamsel::Find(world());
    // After 2 seconds this asks five times a second whether a new sound is due;
    // PlayAudioSourceSound does nothing while one is still playing.
    InvokeRepeating(kFlightSound, 2, 0.2f);
}

// The flight sounds stop with the eagle: a repeating call outlives an inactive object, and
// each enable would add one more.
void JetController::OnDisable() {
    CancelInvoke(kFlightSound);
    // Held buttons, throttle and speed are all dropped, so the eagle does not come back firing,
    // boosting or drifting when it is enabled again.
    isShooting = false;
    isBoost = false;
    if (sld) sld->SetValue(0);
    if (ih::Rigidbody* body = rb.get()) {
        body->SetVelocity(ih::Vec3(0));
        body->SetAngularVelocity(ih::Vec3(0));
    }
}

void JetController::OnFrame() {
    const float dt = world().time().deltaTime;
    delta += dt;
    if (delta >= timeToPlayAudio) {
        if (audioS && clipEagle) audioS->PlayOneShot(clipEagle.get());
        delta = 0;
    }
    // At exactly 0 neither branch runs and isdead keeps its last value.
    if (currentHealh > 0) isdead = false;
    else if (currentHealh < 0) isdead = true;

    verticalSpeed = -ih::joystick::Axis(world(), ih::joystick::kVertical);
    steerFactor = ih::joystick::Axis(world(), ih::joystick::kHorizontal);
    Move(dt);
    // The model beats its wings hard while boosting and glides otherwise.
    if (auto* model = GetComponent<ih::ModelRenderer>()) model->state = isdead ? "Dead" : isBoost ? "Flap" : "Fly";
    Steer(dt);
    // Steer limits pitch and roll at different points, so this pass settles both once all its
    // turns are done.
    ClampTilt();

    // The reserve refills by one second per second, and only with the button released; holding it
    // on an empty reserve does not refill it.
    if (!isBoost) {
        if (boostPower < kBoostReserve) boostPower += dt;
        ShowTrails(false);
    }
    if (isShooting)
        if (ih::LauncherController* launcher = Launcher()) launcher->Launch();

    ih::Vec3 p = entity()->position();
    const float y = std::clamp(p.y, kMinHeight, kMaxHeight);
    // Only the position is held; the body's velocity is left alone. Skipping the write within
    // bounds avoids setting the position for nothing.
    if (y != p.y) entity()->SetPosition({p.x, y, p.z});
}

void JetController::Move(float dt) {
    // Without a boost the slider sets the throttle. A boost overrides it with 2 while the reserve
    // lasts, and once that is used up the slider value applies again even if the button is still
    // held.
    float throttle = sld ? sld->value() : 0;
    if (isBoost) {
        if (boostPower > 0) {
            boostPower -= dt;
            ShowTrails(true);
            throttle = 2;
        } else {
            ShowTrails(false);
        }
    }
    movementFactor = throttle;
    // A stick pushed at least halfway to a side costs 10 units of speed: 60 becomes 50.
    const float speed = std::abs(steerFactor) >= 0.5f ? movementSpeed - 10 : movementSpeed;
    if (ih::Rigidbody* body = rb.get())
        body->AddForce(entity()->forward() * movementFactor * speed, ih::ForceMode::Acceleration);
}

void JetController::Steer(float dt) {
    ih::Entity& e = *entity();
    const ih::Vec3 at = e.position();
    // Turning around its own position spins the eagle in place without moving it.
    e.RotateAround(at, e.right(), upDownSpeed * verticalSpeed * dt);
    ih::Vec3 euler = e.localEulerAngles();
    e.SetLocalEulerAngles({ClampAngle(euler.x, -kMaxTilt, kMaxTilt), euler.y, euler.z});

    if (steerFactor != 0) {
        // The heading turns about the up axis rather than the eagle's own, so a banked eagle still
        // turns level. The roll that follows has the opposite sign to the stick and grows with
        // rotaionSpeed.
        e.RotateAround(at, ih::kUp, dt * 100 * steerFactor);
        e.RotateAround(at, e.forward(), dt * (steerFactor * rotaionSpeed * -10));
        euler = e.localEulerAngles();
        e.SetLocalEulerAngles({euler.x, euler.y, ClampAngle(euler.z, -kMaxTilt, kMaxTilt)});
    }
    // With both axes at exactly 0 the eagle levels out but keeps its heading. A frame of 0.02
    // seconds closes 0.1 of the remaining angle, and the cap at 1 stops frames longer than 0.2
    // seconds from overshooting.
    if (steerFactor == 0 && verticalSpeed == 0) {
        const ih::Quat level = ih::EulerToQuat({0, e.localEulerAngles().y, 0});
        e.SetLocalRotation(glm::slerp(e.localRotation(), level, std::min(1.0f, dt * 5)));
    }
}

void JetController::ClampTilt() {
    ih::Entity& e = *entity();
    const ih::Vec3 euler = e.localEulerAngles();
    const float pitch = ClampAngle(euler.x, -kMaxTilt, kMaxTilt);
    const float roll = ClampAngle(euler.z, -kMaxTilt, kMaxTilt);
    e.SetLocalEulerAngles({pitch, euler.y, roll});
}

void JetController::ShowTrails(bool on) {
    // Called every frame, so it touches the entity only when the state really changes.
    if (ih::Entity* trails = trailsObj.get(); trails && trails->activeSelf() != on)
        trails->SetActive(on);
}

void JetController::OnBoostUp() {
    ReportGeneralEventAndLog("JetController", "Boost Button Pressed");
    // The trails need no call here: OnFrame hides them once it sees the flag down.
    isBoost = false;
}

void JetController::sldValueChanged(float) {
    // Only reports the use; Move reads the slider's value itself each frame.
    ReportGeneralEventAndLog("JetController", "Slider Button Pressed");
}

ih::LauncherController* JetController::Launcher() const {
    // Searched anew on each call, so a launcher changed under the eagle is picked up. The result
    // may be null, and callers must check it.
    return entity()->GetComponentInChildren<ih::LauncherController>();
}

void JetController::ChangeWeapon() {
    if (ih::LauncherController* launcher = Launcher()) launcher->SwitchToNext();
}

void JetController::TurnOnOffCrossHair(bool reciever) {
    if (ih::LauncherController* launcher = Launcher()) launcher->SetCrosshair(reciever);
}

// Fails the level once per death: a hit at exactly 0 health still counts (the health goes
// below 0) but the level was already failed by the hit that took it to 0.
void JetController::ApplyDamage(int32_t damage) {
    if (currentHealh < 0) return;
    // Must be read before the subtraction. With 10 health, a hit of 10 leaves 0 and fails the
    // level; a further hit of 5 leaves -5 with wasAlive false, and later hits return at the top.
    const bool wasAlive = currentHealh > 0;
    currentHealh -= float(damage);
    const float share = maxHealth != 0 ? currentHealh / maxHealth : 0;
    if (ih::Image* bar = healthSlider.get()) {
        // A hit moves the bar only part of the way to the new share: at a fixed step of 0.02, k is
        // 0.04, so a full bar heading for 0.5 goes to 0.98.
        const float k = 2 * world().time().fixedDeltaTime;
        bar->SetFillAmount(bar->fillAmount() + (share - bar->fillAmount()) * k);
    }
    // The other forms lose the same hit points (not the share left), so all stay in step.
    if (EventManagerTamsel* events = eventManagerTamsel.get()) events->Raise(float(damage), entity());
    if (currentHealh <= 0 && wasAlive) CheckAlive();
}

// Despite its name this tests nothing: each call fails the running session, so the caller must
// have checked the health first.
void JetController::CheckAlive() {
    if (GameSession* game = GameSession::Current())
        game->Fail(LevelFailReason::healthDown);
    if (sld) sld->SetValue(0);
}

void JetController::PlayAudioSourceSound() {
    // The empty test has to come before the random pick, which needs at least one index to choose
    // from. A null entry is skipped, and the repeating call tries again.
    if (isdead || !audioS || audioS->isPlaying() || sunds.empty()) return;
    const int32_t i = world().random().Range(0, int32_t(sunds.size()));
    if (ih::AudioClip* clip = sunds[size_t(i)].get()) {
        audioS->clip = clip;
        audioS->Play();
    }
}

void JetController::LoadFirstScene() {
    if (ih::SceneManager* sm = ih::SceneManager::Of(world())) sm->LoadScene(0);
}

}  // namespace ironhawk

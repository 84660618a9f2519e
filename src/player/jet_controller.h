#pragma once
// The eagle's flight controller, carried by the car form: an arcade flight model driven by the
// joystick (pitch and turn), the throttle slider, a boost button and a fire button, held
// within pitch, roll and altitude limits. It plays the eagle's sounds, reports its health
// loss to the shared health event and fails the level when its health runs out.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphics.h"
#include "engine/ui/slider.h"
#include "player/player_health.h"

namespace ih {
class LauncherController;
}

namespace ironhawk {

class EventManagerTamsel;

class JetController : public ih::Component {
    IH_OBJECT(JetController, ih::Component)
public:
    static void Describe(ih::TypeBuilder<JetController>& t);

    // Flight limits.
    static constexpr float kMaxTilt = 30;  // pitch and roll, degrees either way
    static constexpr float kMinHeight = 8, kMaxHeight = 310;
    static constexpr float kBoostReserve = 20;  // seconds

    float movementSpeed = 20;  // acceleration per unit of throttle
    float upDownSpeed = 60;    // pitch degrees per second at full stick
    float rotaionSpeed = 3;    // roll rate scale
    float movementFactor = 0;  // runtime: the throttle in use
    ih::Ref<ih::Rigidbody> rb;
    ih::Ref<ih::Slider> sld;
    float verticalSpeed = 0, steerFactor = 0;  // runtime: this frame's stick
    bool isShooting = false;
    bool isBoost = false;
    float boostPower = 0;  // runtime: boost reserve, seconds
    float currentHealh = 0;
    float maxHealth = 100;
    ih::Ref<ih::Image> healthSlider;
    ih::Ref<ih::Entity> trailsObj;
    bool isdead = false;
    ih::Ref<ih::AudioSource> audioS;
    std::vector<ih::Ref<ih::AudioClip>> sunds;
    ih::Ref<ih::AudioClip> clipEagle;
    float timeToPlayAudio = 6;
    float delta = 0;
    PlayerHealth health;
    ih::Ref<EventManagerTamsel> eventManagerTamsel;

    void OnCreate() override { currentHealh = maxHealth; }
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void ShootDown() { isShooting = true; }
    void ShootUp() { isShooting = false; }
    void OnBoostDown() { isBoost = true; }
    void OnBoostUp();
    void sldValueChanged(float val);
    void ChangeWeapon();
    void TurnOnOffCrossHair(bool reciever);
    void ApplyDamage(int32_t damage);
    void CheckAlive();
    void PlayAudioSourceSound();
    void LoadFirstScene();
    // Offered for HUD wiring; they do nothing.
    void aircraftJoyInput() {}
    void touchUp() {}
    void UpdateSlider() {}
    void SetHealth() {}
    void HeathSetting() {}
    void OnRevive() {}
    static float ClampAngle(float angle, float min, float max);

private:
    void Move(float dt);
    void Steer(float dt);
    void ClampTilt();
    void ShowTrails(bool on);
    ih::LauncherController* Launcher() const;
};

}  // namespace ironhawk

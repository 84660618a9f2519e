#pragma once
// On the robot form: particle effects for the moves the shooter kit's character reports
// (melee attacks and power-ups, jumps and landings, sprinting), and the robot's own gun list,
// stepped through by the HUD's next and previous buttons with the matching weapon icon.
// currentIndex 0 means no gun in hand; i means gun i - 1, and the icon is weaponS[i].
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/kits/joystick_button.h"
#include "engine/kits/shooter_character.h"
#include "engine/kits/shooter_items.h"
#include "engine/kits/shooter_manager.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

enum class ParticleAnimationType : int32_t {
    leftArm = 0,
    rightArm = 1,
    leftLeg = 2,
    rightLeg = 3,
    jumpInitiate = 4,
    jumpLand = 5,
    allMelee = 6,
    sprint = 7,
    powerup = 8,
    airborne = 9
};

struct CustomInventary {
    IH_RECORD(CustomInventary)
    static void Describe(ih::TypeBuilder<CustomInventary>& t) {
        t.Field("weapons", &CustomInventary::weapons).Field("currentWeapon", &CustomInventary::currentWeapon);
    }
    std::vector<ih::Ref<ih::Entity>> weapons;  // each carries the shooter kit's gun
    int32_t currentWeapon = 0;                 // the gun in hand
};

class CordexCustomEffects : public ih::Component, public ih::ShooterListener {
    IH_OBJECT(CordexCustomEffects, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CordexCustomEffects>& t);

    ih::TemplateRef leftArmParticle, rightArmParticle, leftLegParticle, rightLegParticle;
    ih::TemplateRef powerupParticle, jumpInitiateParticle, jumpLandParticle;
    ih::Ref<ih::Entity> sprintParticle;
    ih::Ref<ih::Entity> leftArm, rightArm, leftLeg, rightLeg;
    ih::Ref<ih::Entity> equipPoint;
    bool isSprinting = false, isGrounded = true;  // runtime: the last reports
    bool isEquip = false, hasWeapon = false;      // runtime
    ih::Ref<ih::ItemManager> itemMng;
    ih::Ref<ih::ShooterManager> shooterManager;
    ih::Ref<ih::Image> img;
    std::vector<ih::Ref<ih::Texture>> weaponS;  // one more than the guns: [0] is no gun
    std::vector<ih::Ref<ih::Entity>> weaponImages;
    std::vector<ih::Ref<ih::Image>> selector;
    ih::Ref<ih::JoystickButton> etcB;
    int32_t currentIndex = 0;  // runtime
    CustomInventary custInv;

    void runParticleAnimation(ParticleAnimationType typeOfAnim, float time);
    void runParticleAnimationAtPositionWithBool(ParticleAnimationType typeOfAnim, const ih::Vec3& animPosition,
                                                bool isOn);
    void runParticleAnimationAtPosition(ParticleAnimationType typeOfAnim, const ih::Vec3& animPosition, float time);

    void OnNext();
    void OnPrevious();
    void InitWeapon(int32_t weapon);
    void UnEquipWeapon();
    void equipWeapon(int32_t index);
    void ResetWeaponIcon();

    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

    // The shooter kit's reports.
    void OnMeleeAttack(ih::MeleeKind) override { runParticleAnimation(ParticleAnimationType::allMelee, 2); }
    void OnPowerUp(const ih::Vec3&) override { runParticleAnimation(ParticleAnimationType::allMelee, 2); }
    void OnSprint(const ih::Vec3& p, bool on) override {
        runParticleAnimationAtPositionWithBool(ParticleAnimationType::sprint, p, on);
    }
    void OnJumpStart(const ih::Vec3& p) override {
        runParticleAnimationAtPosition(ParticleAnimationType::jumpInitiate, p, 0);
    }
    void OnLanding(const ih::Vec3& p) override { runParticleAnimationAtPosition(ParticleAnimationType::jumpLand, p, 0); }
    void OnAirborne(const ih::Vec3& p, bool airborne) override {
        runParticleAnimationAtPositionWithBool(ParticleAnimationType::airborne, p, !airborne);
    }

private:
    void TraceEffect(const char* kind);
    void Icon(int32_t i);
    void HideWeaponImages();
    ih::Entity* Spawn(const ih::TemplateRef& effect, ih::Entity* under);
    ih::ShooterManager* Manager() const;
};

}  // namespace ironhawk

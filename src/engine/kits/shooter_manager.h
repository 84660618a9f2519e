#pragma once
// The shooter kit's shooter manager: the weapon in the character's right hand. Handing it a
// gun makes the holder its owner (shots pass through the holder) and gives it the manager's
// aim camera when it has none. While shooting is held, the weapon fires at its own rate each
// frame; a dead character does not shoot. `startWeapon`, when set, is in the hand from the start.
#include "engine/core/component.h"
#include "engine/kits/shooter_character.h"
#include "engine/kits/shooter_gun.h"

namespace ih {

class ShooterManager : public Component {
    IH_OBJECT(ShooterManager, Component)
public:
    static void Describe(TypeBuilder<ShooterManager>& t) {
        t.Field("character", &ShooterManager::character)
            .Field("aimCamera", &ShooterManager::aimCamera)
            .Field("startWeapon", &ShooterManager::startWeapon)
            .Op("SetRightHandWeapon", &ShooterManager::SetRightHandWeapon)
            .Op("Unequip", &ShooterManager::Unequip)
            .Op("StartShooting", &ShooterManager::StartShooting)
            .Op("StopShooting", &ShooterManager::StopShooting)
            .Op("Shoot", &ShooterManager::Shoot);
    }
    Ref<ShooterCharacter> character;  // the one on the same entity when empty
    Ref<Entity> aimCamera;
    Ref<Entity> startWeapon;

    // The weapon object's gun goes into the right hand; an object without one is refused
    // with a warning and the hand keeps what it had.
    void SetRightHandWeapon(Entity* weapon);
    void SetRightHandGun(ShooterGun* gun);
    void Unequip();
    ShooterGun* rightHandWeapon() const { return weapon_.get(); }

    void StartShooting() { shooting_ = true; }
    void StopShooting() { shooting_ = false; }
    bool shooting() const { return shooting_; }
    // One pull of the trigger now; true when a shot went off.
    bool Shoot();

    void OnStart() override;
    void OnDisable() override { shooting_ = false; }
    void OnFrame() override;

private:
    Ref<ShooterGun> weapon_;
    bool shooting_ = false;
};

}  // namespace ih

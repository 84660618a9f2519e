/*
 * Holds a gun for a character and fires it, once per Shoot call or each frame while shooting_ is
 * set. The start weapon and later ones take the same path: the gun is found on the object, then
 * stored in weapon_, which Shoot reads.
 */
#include "engine/kits/shooter_manager.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/kits/shooter_aim.h"

namespace ih {

void ShooterManager::OnStart() {
    if (!character) character = GetComponent<ShooterCharacter>();
    // A gun handed over before the start is kept in preference to startWeapon.
    if (startWeapon && !weapon_) SetRightHandWeapon(startWeapon.get());
}

void ShooterManager::SetRightHandWeapon(Entity* weapon) {
    if (!weapon) {
        log::Warning("{}: no weapon to put in the right hand", entity()->Path());
        return;
    }
    ShooterGun* gun = weapon->GetComponent<ShooterGun>();
    if (!gun) gun = weapon->GetComponentInChildren<ShooterGun>(true);
    if (!gun) {
        log::Warning("{}: {} has no gun to hold", entity()->Path(), weapon->Path());
        return;
    }
    SetRightHandGun(gun);
}

void ShooterManager::SetRightHandGun(ShooterGun* gun) {
    if (!gun) return;
    weapon_ = gun;
    // The root of the holder's hierarchy becomes the owner, even when this component sits on a
    // child.
    gun->owner = RootOf(entity());
    if (!gun->aimCamera && aimCamera) gun->aimCamera = aimCamera;
}

void ShooterManager::Unequip() {
    weapon_ = nullptr;
    shooting_ = false;
}

bool ShooterManager::Shoot() {
    ShooterGun* gun = weapon_.get();
    if (!gun || !IsActiveAndEnabled()) return false;
    if (const ShooterCharacter* c = character.get(); c && c->isDead()) return false;
    return gun->Fire();
}

void ShooterManager::OnFrame() {
    if (shooting_) Shoot();
}

}  // namespace ih

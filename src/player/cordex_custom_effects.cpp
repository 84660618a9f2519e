/*
 * Plays the robot's effects for reported animations and steps it through its guns. Melee bursts
 * appear on the limbs, jumps and power-ups at a given point, and the sprint effect follows a flag
 * that OnFrame applies. The gun half turns on currentIndex, where 0 means empty hands and n means
 * gun n - 1 of custInv.weapons with icon n of weaponS. OnNext and OnPrevious move that index,
 * while InitWeapon and UnEquipWeapon do the actual change.
 */
#include "player/cordex_custom_effects.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

void CordexCustomEffects::Describe(ih::TypeBuilder<CordexCustomEffects>& t) {
    using C = CordexCustomEffects;
    // Running state such as currentIndex, hasWeapon and isSprinting is not registered, as it
    // builds up in play.
    t.Field("leftArmParticle", &C::leftArmParticle)
        .Field("rightArmParticle", &C::rightArmParticle)
        .Field("leftLegParticle", &C::leftLegParticle)
        .Field("rightLegParticle", &C::rightLegParticle)
        .Field("powerupParticle", &C::powerupParticle)
        .Field("jumpInitiateParticle", &C::jumpInitiateParticle)
        .Field("jumpLandParticle", &C::jumpLandParticle)
        .Field("sprintParticle", &C::sprintParticle)
        .Field("leftArm", &C::leftArm)
        .Field("rightArm", &C::rightArm)
        .Field("leftLeg", &C::leftLeg)
        .Field("rightLeg", &C::rightLeg)
        .Field("equipPoint", &C::equipPoint)
        .Field("itemMng", &C::itemMng)
        .Field("shooterManager", &C::shooterManager)
        .Field("img", &C::img)
        .Field("weaponS", &C::weaponS)
        .Field("weaponImages", &C::weaponImages)
        .Field("selector", &C::selector)
        .Field("etcB", &C::etcB)
        .Field("custInv", &C::custInv)
        .Op("OnNext", &C::OnNext)
        .Op("OnPrevious", &C::OnPrevious)
        .Op("InitWeapon", &C::InitWeapon)
        .Op("UnEquipWeapon", &C::UnEquipWeapon)
        .Op("equipWeapon", &C::equipWeapon)
        .Op("ResetWeaponIcon", &C::ResetWeaponIcon);
}

void CordexCustomEffects::OnStart() {
    hasWeapon = false;
    // The hands are emptied before the first step. From currentIndex 0, OnNext then takes gun 0,
    // shows icon 1 and leaves currentIndex at 1; with no guns it logs and the hands stay empty.
    UnEquipWeapon();
    OnNext();
}

void CordexCustomEffects::OnEnable() {
    if (ih::JoystickButton* b = etcB.get()) b->entity()->SetActive(false);
}

void CordexCustomEffects::OnFrame() {
    // Switched only when the flag and the object differ, so a running effect is not activated anew
    // every frame.
    if (ih::Entity* s = sprintParticle.get(); s && s->activeSelf() != isSprinting) s->SetActive(isSprinting);
}

ih::Entity* CordexCustomEffects::Spawn(const ih::TemplateRef& effect, ih::Entity* under) {
    // An effect or limb left unset is skipped, so a melee burst plays on the limbs that have both.
    if (!effect || !under) return nullptr;
    return world().Instantiate(*effect, under->position(), under->rotation(), under);
}

void CordexCustomEffects::TraceEffect(const char* kind) {
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "effect", {{"by", entity()->Path()}, {"kind", kind}});
}

void CordexCustomEffects::runParticleAnimation(ParticleAnimationType typeOfAnim, float) {
    if (typeOfAnim != ParticleAnimationType::allMelee) return;
    TraceEffect("allMelee");
    Spawn(leftLegParticle, leftLeg.get());
    Spawn(rightLegParticle, rightLeg.get());
    Spawn(leftArmParticle, leftArm.get());
    Spawn(rightArmParticle, rightArm.get());
}

void CordexCustomEffects::runParticleAnimationAtPositionWithBool(ParticleAnimationType typeOfAnim,
                                                                 const ih::Vec3& animPosition, bool isOn) {
    if (typeOfAnim == ParticleAnimationType::airborne) {
        isGrounded = isOn;
    } else if (typeOfAnim == ParticleAnimationType::sprint) {
        if (ih::Entity* s = sprintParticle.get()) s->SetPosition(animPosition);
        // Compared before the flag is overwritten, so a sprint reported over and over is traced
        // once at its start and once at its end.
        if (isOn != isSprinting) TraceEffect(isOn ? "sprint" : "sprintEnd");
        isSprinting = isOn;
    }
}

void CordexCustomEffects::runParticleAnimationAtPosition(ParticleAnimationType typeOfAnim,
                                                         const ih::Vec3& animPosition, float) {
    const ih::TemplateRef* effect = nullptr;
    const char* kind = nullptr;
    switch (typeOfAnim) {
        case ParticleAnimationType::powerup: effect = &powerupParticle, kind = "powerup"; break;
        case ParticleAnimationType::jumpLand: effect = &jumpLandParticle, kind = "jumpLand"; break;
        case ParticleAnimationType::jumpInitiate: effect = &jumpInitiateParticle, kind = "jumpInitiate"; break;
        default: return;
    }
    // Traced before the template is tested, so a kind without a template still shows in the trace.
    TraceEffect(kind);
    // The effect templates remove themselves.
    if (*effect) world().Instantiate(**effect, animPosition, ih::Quat(1, 0, 0, 0));
}

// The assigned manager wins over one on the robot's own object. The result can be null, which the
// callers check.
ih::ShooterManager* CordexCustomEffects::Manager() const {
    return shooterManager ? shooterManager.get() : GetComponent<ih::ShooterManager>();
}

void CordexCustomEffects::Icon(int32_t i) {
    ih::Image* image = img.get();
    if (!image) return;
    // With three icons, 0 to 2 pass; for 3 or -1 the image keeps its last texture.
    if (i < 0 || i >= int32_t(weaponS.size())) {
        ih::log::Warning("{}: no weapon icon {}", entity()->Path(), i);
        return;
    }
    image->texture = weaponS[i];
}

void CordexCustomEffects::HideWeaponImages() {
    for (auto& w : weaponImages)
        if (w) w->SetActive(false);
}

void CordexCustomEffects::UnEquipWeapon() {
    Icon(0);
    if (ih::ShooterManager* m = Manager()) m->Unequip();
    ih::Entity* arm = rightArm.get();
    if (!arm) return;
    // The gun is searched for below the right arm and not taken from custInv, so equipPoint has to
    // lie below rightArm for a gun attached by InitWeapon to be found.
    if (ih::ShooterGun* gun = arm->GetComponentInChildren<ih::ShooterGun>()) {
        hasWeapon = false;
        ih::Entity* held = gun->entity();
        // Detached as well as hidden, so the put-away gun is no longer below the arm at the next
        // search.
        held->SetParent(nullptr);
        held->SetActive(false);
    }
}

void CordexCustomEffects::InitWeapon(int32_t weapon) {
    // UnEquipWeapon resets the icon to 0, which is why OnNext and OnPrevious set theirs after this
    // call. Asking for the current gun skips the put-away and attaches it again.
    if (weapon != custInv.currentWeapon) UnEquipWeapon();
    // Tested after the put-away, so an index outside the list that differs from the current one
    // still empties the hands.
    if (weapon < 0 || weapon >= int32_t(custInv.weapons.size())) return;
    custInv.currentWeapon = weapon;
    ih::Entity* gun = custInv.weapons[weapon].get();
    if (!gun) {
        ih::log::Warning("{}: gun {} is gone", entity()->Path(), weapon);
        return;
    }
    hasWeapon = true;
    gun->SetActive(true);
    gun->SetParent(equipPoint.get(), false);
    // Zeroed after the parenting, because both values are measured from the new parent: the gun
    // then sits exactly on equipPoint.
    gun->SetLocalPosition(ih::Vec3(0));
    gun->SetLocalRotation(ih::Quat(1, 0, 0, 0));
    if (ih::ShooterManager* m = Manager()) m->SetRightHandWeapon(gun);
}

// With two guns, the calls from 0 give gun 0 with icon 1, then gun 1 with icon 2; a third finds 2
// >= 2 and changes nothing. weaponS thus needs one icon more than there are guns, the extra one
// being icon 0 for empty hands.
void CordexCustomEffects::OnNext() {
    if (currentIndex >= int32_t(custInv.weapons.size())) {
        ih::log::Info("Index Out ");
        return;
    }
    HideWeaponImages();
    // The index before the step names the gun, the index after it the icon.
    const int32_t w = currentIndex;
    currentIndex += 1;
    InitWeapon(w);
    Icon(currentIndex);
}

void CordexCustomEffects::OnPrevious() {
    if (currentIndex <= 0) {
        ih::log::Info("Index Out ");
        return;
    }
    HideWeaponImages();
    currentIndex -= 1;
    // From 2 the step leads to 1: gun 0 and icon 1. From 1 it leads to 0 and empty hands, with
    // custInv.currentWeapon still 0, so the next OnNext attaches gun 0 without a put-away.
    if (currentIndex > 0) {
        InitWeapon(currentIndex - 1);
        Icon(currentIndex);
    } else {
        UnEquipWeapon();
    }
}

// Equips by way of the item manager and leaves custInv, currentIndex and hasWeapon alone, so
// OnNext and OnPrevious carry on from where they were.
void CordexCustomEffects::equipWeapon(int32_t index) {
    if (ih::ItemManager* items = itemMng.get()) {
        items->EquipItemToArea(index, 0, index);
        items->EquipCurrentItemToArea(0);
    } else {
        ih::log::Warning("{}: no item manager to equip item {}", entity()->Path(), index);
    }
    isEquip = true;
}

void CordexCustomEffects::ResetWeaponIcon() {
    for (auto& s : selector)
        if (s) s->entity()->SetActive(false);
}

}  // namespace ironhawk

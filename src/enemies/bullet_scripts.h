#pragma once
// The enemies' two bullet effects. Neither deals damage: the shooters' own casts do that.
// CustomBulletScript is a tracer that flies to the point a shot hit and is gone within 0.8 s
// (back to the world's copy pool when it came from there, ih::CopyPool, else destroyed);
// BulletEffectScript is a pooled bullet that homes on the player form in play and goes back
// to the scene's enemy bullet pool when it arrives or its lifetime runs out.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class CustomBulletScript : public ih::Component {
    IH_OBJECT(CustomBulletScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CustomBulletScript>& t) {
        t.Field("target", &CustomBulletScript::target).Field("speed", &CustomBulletScript::speed);
    }
    static constexpr float kLife = 0.8f;     // seconds
    static constexpr float kArrival = 1.5f;  // units from the target

    ih::Ref<ih::Entity> target;  // set by whoever fires it
    float speed = 60;

    void OnEnable() override;
    void OnFrame() override;

private:
    void Remove();
    // Its life starts with its first frame after being switched on, as a new copy's does.
    uint64_t enabledFrame_ = 0;
    bool flying_ = false;
    double until_ = 0;  // game time at which it is gone
};

class BulletEffectScript : public ih::Component {
    IH_OBJECT(BulletEffectScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<BulletEffectScript>& t) {
        t.Field("speed", &BulletEffectScript::speed).Field("lifetime", &BulletEffectScript::lifetime);
    }
    static constexpr float kArrival = 2;  // units from the player's position

    float speed = 10;
    float lifetime = 2;
    float life = 0;  // runtime: seconds left, full again each time it is switched on

    void OnEnable() override { life = lifetime; }
    void OnFrame() override;

private:
    void ReturnToPool();
};

}  // namespace ironhawk

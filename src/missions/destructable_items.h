#pragma once
// Destructible props and the list that resets them. An armed prop (isActive) takes damage from
// the named message "TakeDamage" (a bomb, a gun, a rocket) until its health is used up; it is
// then destructed. The manager's list puts destructed props back to unarmed when a
// destruction mission ends.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace ironhawk {

class DestructableItems : public ih::Component {
    IH_OBJECT(DestructableItems, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DestructableItems>& t);

    bool isDestructed = false;
    bool isActive = false;
    bool isAlive = false;
    float currentHealth = 0;

    // Also the named message "TakeDamage" (int). Only an armed prop still standing is hurt.
    void TakeDamage(int32_t damage);
    void Trigger();
    void Init();
    void Reset();
    bool isDead() const { return currentHealth > 0; }
};

class DestructableManager : public ih::Component {
    IH_OBJECT(DestructableManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DestructableManager>& t);

    std::vector<ih::Ref<DestructableItems>> item;
    bool isDestrucableMission = false;

    void InitMission() { isDestrucableMission = true; }
    void OnEnd();
    void ResetPrevious();
};

}  // namespace ironhawk

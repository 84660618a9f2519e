#pragma once
// A melee hit box: the trigger colliders on its entity, switched on only while a melee
// attack runs (the character does that). Other components recognise it on a collider that
// enters their trigger (MeleeHitBox::Of). With a damage above 0 it also sends "TakeDamage"
// (32-bit int) once per attack to each object it enters, never to its own hierarchy.
#include <vector>

#include "engine/core/component.h"

namespace ih {

class MeleeHitBox : public Component {
    IH_OBJECT(MeleeHitBox, Component)
public:
    static void Describe(TypeBuilder<MeleeHitBox>& t) {
        t.Field("damage", &MeleeHitBox::damage).Op("SetActive", &MeleeHitBox::SetActive);
    }
    int32_t damage = 0;

    bool active() const { return active_ && IsActiveAndEnabled(); }
    void SetActive(bool on);
    // The active hit box on a collider's entity, or null.
    static MeleeHitBox* Of(const Component& collider);

    void OnCreate() override { Apply(); }
    void OnTriggerEntry(Component& other) override;

private:
    void Apply();
    bool active_ = false;
    std::vector<Ref<Entity>> struck_;  // this attack's
};

}  // namespace ih

#pragma once
// Health for the city's AI-driven cars, the targets of chase stages: damage from ramming by
// the player and from weapons while the car accepts control, a destruction effect, and the
// switch-off 1.2 s after destruction with health refilled for the next use.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class EnemyCarHealthSystem : public ih::Component {
    IH_OBJECT(EnemyCarHealthSystem, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EnemyCarHealthSystem>& t);

    float totalHealth = 100;
    float currentHealth = 0;
    int32_t damage = 10;  // per ramming contact with the player
    ih::Ref<ih::Image> slider;
    ih::TemplateRef particleDestroy;
    bool reached = false;  // scene data
    ih::Ref<ih::AudioSource> aus;
    ih::Ref<ih::Entity> sp;  // shown while the car does not accept control

    void OnStart() override;
    void OnFrame() override;
    void OnContactStart(const ih::ContactInfo& c) override;
    // Also the named message "TakeDamage" with a 32-bit int.
    void TakeDamage(int32_t val);
    void OnDeath();
    void Disable();

private:
    bool AcceptsControl() const;
    void Lose(float amount);
};

}  // namespace ironhawk

#pragma once
// Things that blow up. bombExplosionScript: a dropped bomb that goes off on touching anything
// but the player and hurts everything within kRadius. SelfDestruct: a prop that, when the
// scene's named event "Destroy" is raised, waits a moment, plays its blast, shakes and is
// replaced by its explosion.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"

namespace ironhawk {

class bombExplosionScript : public ih::Component {
    IH_OBJECT(bombExplosionScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<bombExplosionScript>& t) {
        t.Field("bombExplosion", &bombExplosionScript::bombExplosion);
    }
    static constexpr float kRadius = 20;
    static constexpr int32_t kDamage = 100;
    static constexpr float kLinger = 2;  // seconds from a blast to the bomb's removal

    ih::Ref<ih::Entity> bombExplosion;  // a child, shown when it goes off

    void OnContactStart(const ih::ContactInfo& c) override;
    // Shows the blast and sends "TakeDamage" kDamage to every collider within kRadius.
    void Explode();
};

class SelfDestruct : public ih::Component {
    IH_OBJECT(SelfDestruct, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SelfDestruct>& t) {
        t.Field("explosion", &SelfDestruct::explosion)
            .Field("shake", &SelfDestruct::shake)
            .Op("Destroy", &SelfDestruct::Destroy);
    }
    static constexpr const char* kEvent = "Destroy";

    ih::TemplateRef explosion;
    float shake = 0.2f;
    ih::Ref<ih::AudioSource> audioSource;  // taken at creation

    void OnCreate() override { audioSource = GetComponent<ih::AudioSource>(); }
    void OnEnable() override;
    void OnDisable() override;
    // The "Destroy" handler: handled once, since it stops listening first.
    void Destroy();
    bool destroying() const { return destroying_; }

private:
    ih::Routine Destruction();
    ih::Callback<> Handler() { return ih::Callback<>::Bind(this, &SelfDestruct::Destroy); }
    bool destroying_ = false;
};

}  // namespace ironhawk

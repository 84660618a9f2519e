/*
 * Two separate kinds of blast. The bomb does all its work inside the contact call, then stays for
 * kLinger seconds so that its child effect is not removed with it at once. The prop spreads its
 * end over many frames in a routine, with destroying_ set from the call that starts it until the
 * component is disabled.
 */
#include "player/explosions.h"

#include "engine/core/named_events.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/contact_info.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_queries.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

namespace {
const ih::Name kPlayer = ih::Name::Of("Player");
}

void bombExplosionScript::OnContactStart(const ih::ContactInfo& c) {
    // The collider's entity and its body's entity can differ, so a player tagged only on the body
    // is spared too.
    if (c.entity && c.entity->CompareTag(kPlayer)) return;
    if (c.rigidbody && c.rigidbody->entity()->CompareTag(kPlayer)) return;
    Explode();
    world().Destroy(entity(), kLinger);
}

void bombExplosionScript::Explode() {
    if (ih::Entity* e = bombExplosion.get()) e->SetActive(true);
    ih::World& w = world();
    const ih::Vec3 at = entity()->position();
    if (ih::Trace::Of(w)) ih::TraceEvent(w, "explosion", {{"by", entity()->Path()}, {"radius", kRadius}});
    // Receivers may destroy or switch off anything, so the targets are held weakly.
    std::vector<ih::Ref<ih::Entity>> targets;
    for (ih::Collider* col : ih::OverlapSphere(w, at, kRadius)) targets.emplace_back(col->entity());
    for (auto& t : targets)
        if (t) w.SendMessage(t.get(), "TakeDamage", kDamage);
}

void SelfDestruct::OnEnable() { ih::NamedEventRegistry::StartListening(world(), kEvent, Handler()); }

void SelfDestruct::OnDisable() {
    ih::NamedEventRegistry::StopListening(world(), kEvent, Handler());
    destroying_ = false;  // switching off ends the routine; switched on again, it listens anew
}

void SelfDestruct::Destroy() {
    // Destroy is also an op, callable without the event, so the flag keeps a second routine from
    // starting.
    if (destroying_) return;
    ih::NamedEventRegistry::StopListening(world(), kEvent, Handler());
    destroying_ = true;
    StartRoutine(Destruction(), "Destruction");
}

ih::Routine SelfDestruct::Destruction() {
    ih::Random& r = world().random();
    // The random wait spreads out props that hear the same event.
    co_await ih::Wait(r.Range(0.0f, 1.0f));
    if (ih::AudioSource* a = audioSource.get()) {
        a->pitch = r.Range(0.75f, 1.75f);
        a->Play();
    }
    const float shakeTime = r.Range(1.0f, 3.0f);
    float shaken = 0;
    ih::Entity& self = *entity();
    // The offsets add up, so the prop wanders from its place: at shake 0.2 a frame moves it by up
    // to 0.2 on x and z and turns it by up to 20.
    while (shaken < shakeTime) {
        co_await ih::NextFrame();
        shaken += world().time().deltaTime;
        self.Translate({r.Range(-shake, shake), 0, r.Range(-shake, shake)});
        self.Rotate(ih::Vec3(0, 1, 0), r.Range(-100 * shake, 100 * shake));
    }
    if (explosion) world().Instantiate(*explosion, self.position(), self.rotation());
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "explosion", {{"by", self.Path()}, {"radius", nullptr}});
    world().Destroy(entity());
}

}  // namespace ironhawk

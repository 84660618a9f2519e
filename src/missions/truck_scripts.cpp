#include "missions/truck_scripts.h"

#include "base/sound_manager.h"
#include "enemies/enemy_common.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/model_renderer.h"
#include "missions/truck_scene.h"

namespace ironhawk {

void TruckScripts::Describe(ih::TypeBuilder<TruckScripts>& t) {
    t.Field("rend", &TruckScripts::rend)
        .Field("distanceToAttack", &TruckScripts::distanceToAttack)
        .Field("truckIndicator", &TruckScripts::truckIndicator)
        .Op("OnReach", &TruckScripts::OnReach)
        .Op("TakeDamage", &TruckScripts::TakeDamage)
        .Op("OnDead", &TruckScripts::OnDead);
}

void TruckScripts::OnEnable() {
    entity()->SetTag("Enemy");
    agent = GetComponent<ih::NavMeshAgent>();
    truckScene = entity()->GetComponentInParent<TruckScene>();
    if (TruckScene* scene = truckScene.get()) {
        currentHelath = scene->truckTotalHealh;
        destination = scene->EndPosition;
        if (agent && destination) {
            agent->speed = scene->truckSpeed;
            agent->SetDestination(destination->position());
        }
        distanceToEnd = scene->stoppigDistance;
    } else {
        ih::log::Error("{}: a truck outside a TruckScene stands where it is", entity()->Path());
    }
    aud = OwnSource(*this, 1.0f);
    aud->priority = 0;
}

// A wreck thrown near the end point does not arrive: it was counted when it died.
void TruckScripts::OnFrame() {
    if (reached || isDead || !destination) return;
    if (glm::distance(entity()->position(), destination->position()) <= float(distanceToEnd)) {
        reached = true;
        OnReach();
    }
}

void TruckScripts::OnReach() {
    if (TruckScene* scene = truckScene.get()) scene->TruckEliminates();
    world().Destroy(entity());
}

void TruckScripts::TakeDamage(int32_t damage) {
    if (currentHelath <= 0) return;
    currentHelath -= float(damage);
    if (currentHelath <= 0) OnDead();
}

void TruckScripts::OnDead() {
    isDead = true;
    if (SoundManager* sm = SoundManager::Instance.get(); sm && aud) aud->PlayOneShot(sm->antiAirCraftSound.get());
    if (agent) agent->SetStopped(true);
    TruckScene* scene = truckScene.get();
    if (scene) {
        scene->TotalDestroyed();
        scene->TruckEliminates();
    }
    // The wreck goes to the physics: the agent lets go of it and the body takes the pushes.
    // The explosion's centre is the truck's forward direction taken as a world point.
    if (ih::Rigidbody* rb = GetComponent<ih::Rigidbody>()) {
        if (agent) agent->SetEnabled(false);
        rb->SetKinematic(false);
        rb->AddExplosionForce(10000, entity()->forward(), 100);
        rb->AddForce(entity()->up() * 1000.0f);
    }
    if (scene) {
        SpawnChildEffect(*entity(), scene->particle);
        if (rend && scene->destroyedMaterial) rend->materials.assign(1, scene->destroyedMaterial);
    }
    // The wreck: the body and its gun drawn burnt out until the truck is gone.
    for (ih::Entity* e : {entity(), entity()->Find("Gun")})
        if (auto* model = e ? e->GetComponent<ih::ModelRenderer>() : nullptr) model->Wreck();
    if (truckIndicator) truckIndicator->SetActive(false);
    world().Destroy(entity(), 3.0f);
}

}  // namespace ironhawk

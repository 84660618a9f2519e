/*
 * Switches the player between the ground bike, the flying bike and the robot or car held by
 * PlayerManager, and keeps the health of these forms on one value. OnCreate gives the forms the
 * same starting health. From then on a hit lowers the form that took it and raises the shared
 * event, whose handler here takes the same amount off the others. OnEnable and OnDisable add and
 * remove the handlers. The switches read place and state from PlayerManager; without one they
 * still swap the bikes, but have no robot or car to leave or return to.
 */
#include "player/player_state_manager.h"

#include "base/global_strings.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"
#include "player/event_manager_tamsel.h"
#include "player/jet_controller.h"
#include "player/player_health_bike.h"
#include "player/player_manager.h"

namespace ironhawk {


void PlayerStateManager::Describe(ih::TypeBuilder<PlayerStateManager>& t) {
    t.Field("startingHealth", &PlayerStateManager::startingHealth)
        .Field("BikeControllerObject", &PlayerStateManager::BikeControllerObject)
        .Field("cordexData", &PlayerStateManager::cordexData)
        .Field("bikeData", &PlayerStateManager::bikeData)
        .Field("flyControlData", &PlayerStateManager::flyControlData)
        .Field("bikes", &PlayerStateManager::bikes)
        .Field("flyBikes", &PlayerStateManager::flyBikes)
        .Field("characterController", &PlayerStateManager::characterController)
        .Field("eagleController", &PlayerStateManager::eagleController)
        .Field("robot", &PlayerStateManager::robot)
        .Field("bike", &PlayerStateManager::bike)
        .Field("flyBike", &PlayerStateManager::flyBike)
        .Field("bikecamera", &PlayerStateManager::bikecamera)
        .Field("view", &PlayerStateManager::view)
        .Field("map", &PlayerStateManager::map)
        .Field("bikeState", &PlayerStateManager::bikeState)
        .Field("robots", &PlayerStateManager::robots)
        .Field("currentRobot", &PlayerStateManager::currentRobot)
        .Op("TransFormToBike", &PlayerStateManager::TransFormToBike)
        .Op("TransformToFlyBike", &PlayerStateManager::TransformToFlyBike)
        .Op("TransformToPlayer", &PlayerStateManager::TransformToPlayer)
        .Op("UpdateHealthOfAllControllers", &PlayerStateManager::UpdateHealthOfAllControllers)
        .Op("SetHealthOfControllers", &PlayerStateManager::SetHealthOfControllers)
        .Op("OnChangePlayer", &PlayerStateManager::OnChangePlayer)
        .Op("UpdateHealth", &PlayerStateManager::UpdateHealth);
}

PlayerStateManager* PlayerStateManager::Instance() {
    // The static initialiser runs once per process and registers a reset that clears both statics,
    // so a new run does not see the last run's manager or bike choice.
    static const bool perRun = (ih::RunStatics::OnReset([] {
                                    instance_ = nullptr;
                                    Selected_Bike_Index = 0;
                                }),
                                true);
    (void)perRun;
    if (!instance_)
        if (ih::World* w = ih::World::Current()) {
            const std::vector<PlayerStateManager*> live = w->FindObjectsOfType<PlayerStateManager>(true);
            if (!live.empty()) instance_ = live.front();
        }
    return instance_.get();
}

static PlayerHealthBike* BikeHealth(const ih::Ref<ih::Entity>& model) {
    return model ? model->GetComponent<PlayerHealthBike>() : nullptr;
}

template <class F>
void PlayerStateManager::ForEachBikeHealth(F&& f) {
    // Visits both lists, skipping empty slots and models without the component. A model listed in
    // both would be visited twice and take another form's hit twice, so keep the lists apart.
    for (auto* list : {&bikes, &flyBikes})
        for (const auto& model : *list)
            if (PlayerHealthBike* h = BikeHealth(model)) f(*h);
}

// --- Start ---------------------------------------------------------------------------------

void PlayerStateManager::OnCreate() {
    Instance();
    currentBike = Selected_Bike_Index;
    // An index outside the list, or one naming an empty slot, keeps the model set in the scene:
    // with 3 bikes, index 3 changes nothing.
    if (currentBike >= 0 && size_t(currentBike) < bikes.size() && bikes[size_t(currentBike)])
        bike = bikes[size_t(currentBike)];
    if (currentBike >= 0 && size_t(currentBike) < flyBikes.size() && flyBikes[size_t(currentBike)])
        flyBike = flyBikes[size_t(currentBike)];
    if (bike)
        if (ih::BikeCamera* cam = bikecamera.get()) cam->SetTarget(bike.get());
    // All listed models are filled, not just the selected ones. Full and current health must start
    // equal across the forms, because later hits are shared as plain amounts to subtract.
    ForEachBikeHealth([&](PlayerHealthBike& h) { h.startingHealth = h.currentHealth = startingHealth; });
    if (ih::ShooterCharacter* c = characterController.get()) c->maxHealth = c->currentHealth = startingHealth;
    if (JetController* jet = eagleController.get()) jet->maxHealth = jet->currentHealh = startingHealth;
    // The bike cameras' bars show the followed model's share of its full health.
    const ih::HealthFillSource fill = [](ih::Entity& followed) -> std::optional<float> {
        if (const auto* h = followed.GetComponent<PlayerHealthBike>()) return h->Fraction();
        return std::nullopt;
    };
    if (ih::BikeCamera* cam = bikecamera.get()) cam->healthSource = fill;
    if (ih::FlightCamera* cam = view.get()) cam->healthSource = fill;
}

void PlayerStateManager::OnEnable() {
    eventManagerTamsel = EventManagerTamsel::Find(world());
    EventManagerTamsel* events = eventManagerTamsel.get();
    if (!events) return;
    events->genericHealthReducedEvent.Add(
        ih::Callback<float>::Bind(this, &PlayerStateManager::UpdateHealthOfAllControllers));
    for (ih::FollowCamera* cam : {static_cast<ih::FollowCamera*>(bikecamera.get()),
                                  static_cast<ih::FollowCamera*>(view.get())})
        if (cam) events->genericHealthReducedEvent.Add(ih::Callback<float>::Bind(cam, &ih::FollowCamera::OnHealthEvent));
    // The robot's hits reach the other forms too, in the gameplay scene.
    if (ih::ShooterCharacter* c = characterController.get(); c && world().activeSceneName == GlobalStringsContainer::GAMEPLAY)
        c->onHitApplied.Add(ih::Callback<float>::Bind(this, &PlayerStateManager::RaiseRobotHit));
}

void PlayerStateManager::OnDisable() {
    // Uses the reference saved by OnEnable, so the handlers come off the same event manager they
    // were added to. A handler added there needs its removal here, or the event would go on
    // calling a disabled manager.
    if (EventManagerTamsel* events = eventManagerTamsel.get()) {
        events->genericHealthReducedEvent.Remove(
            ih::Callback<float>::Bind(this, &PlayerStateManager::UpdateHealthOfAllControllers));
        for (ih::FollowCamera* cam : {static_cast<ih::FollowCamera*>(bikecamera.get()),
                                      static_cast<ih::FollowCamera*>(view.get())})
            if (cam) events->genericHealthReducedEvent.Remove(ih::Callback<float>::Bind(cam, &ih::FollowCamera::OnHealthEvent));
    }
    if (ih::ShooterCharacter* c = characterController.get())
        c->onHitApplied.Remove(ih::Callback<float>::Bind(this, &PlayerStateManager::RaiseRobotHit));
}

void PlayerStateManager::RaiseRobotHit(float damage) {
    // Naming the robot as the source makes SetHealthOfControllers skip it, so the hit is not taken
    // off the robot twice.
    if (EventManagerTamsel* events = eventManagerTamsel.get())
        events->Raise(damage, characterController ? characterController->entity() : nullptr);
}

// --- Shared health -------------------------------------------------------------------------

void PlayerStateManager::UpdateHealthOfAllControllers(float newHealth) {
    // newHealth carries the damage of the hit, not a health value. The trace comes second so that
    // it records the health after the loss.
    SetHealthOfControllers(newHealth);
    TraceHealth(newHealth);
}

// Every form's health after a hit, so a trace shows them in step.
void PlayerStateManager::TraceHealth(float damage) {
    if (!ih::Trace::Of(world())) return;
    const EventManagerTamsel* events = eventManagerTamsel.get();
    const ih::Entity* by = events ? events->raisedBy() : nullptr;
    ih::ojson forms = ih::ojson::object();
    if (const ih::ShooterCharacter* c = characterController.get()) forms[c->entity()->Path()] = c->currentHealth;
    if (const JetController* jet = eagleController.get()) forms[jet->entity()->Path()] = jet->currentHealh;
    ForEachBikeHealth([&](PlayerHealthBike& h) { forms[h.entity()->Path()] = h.currentHealth; });
    ih::TraceEvent(world(), "health", {{"by", by ? ih::ojson(by->Path()) : ih::ojson(nullptr)}, {"damage", damage}, {"forms", forms}});
}

// Every form loses the hit but the one that took it, which has lowered its own health
// already: all forms end on one value. No lower bound and no death check here.
void PlayerStateManager::SetHealthOfControllers(float damageAmount) {
    const EventManagerTamsel* events = eventManagerTamsel.get();
    // With all forms at 100, a bike that takes 30 goes to 70 in Hit and raises the event as the
    // source; the others drop to 70 here. With no source recorded, no form is skipped.
    const ih::Entity* hit = events ? events->raisedBy() : nullptr;
    ForEachBikeHealth([&](PlayerHealthBike& h) {
        if (h.entity() != hit) h.currentHealth -= damageAmount;
    });
    if (ih::ShooterCharacter* c = characterController.get(); c && c->entity() != hit) c->currentHealth -= damageAmount;
    if (JetController* jet = eagleController.get(); jet && jet->entity() != hit) jet->currentHealh -= damageAmount;
}

void PlayerStateManager::UpdateHealth() {
    if (ih::ShooterCharacter* c = characterController.get()) c->currentHealth = 150;
    if (PlayerHealthBike* h = BikeHealth(bike)) h->currentHealth = 150;
    if (PlayerHealthBike* h = BikeHealth(flyBike)) h->currentHealth = 150;
}

// --- Switches ------------------------------------------------------------------------------

void PlayerStateManager::SetActiveControls(const std::vector<ih::Ref<ih::Entity>>& data, bool val) {
    for (const auto& e : data)
        if (e) e->SetActive(val);
}

void PlayerStateManager::SetPositionRotation(ih::Entity* target, ih::Entity* reference) {
    if (!target || !reference) return;
    const ih::Vec3 own = target->eulerAngles();
    const ih::Vec3 ref = reference->eulerAngles();
    // Only the heading is copied: own angles (5, 0, 2) and a reference heading of 90 give (5, 90,
    // 2). Unlike PlayerManager's version it adds no lift and does not set the minimap target,
    // which is why the bike switches end with OnChangePlayer.
    target->SetPositionAndRotation(reference->position(), ih::EulerToQuat({own.x, ref.y, own.z}));
}

void PlayerStateManager::OnChangePlayer() {
    if (ih::MinimapMap* m = map.get()) m->SetTarget(GetCurrentPlayer());
}

static void TakeHealthOf(const ih::Ref<ih::Entity>& to, const ih::Ref<ih::Entity>& from) {
    PlayerHealthBike* a = BikeHealth(to);
    const PlayerHealthBike* b = BikeHealth(from);
    // Current and full health move together, so Fraction gives the same share on both models;
    // nothing is copied unless both have the component.
    if (a && b) {
        a->currentHealth = b->currentHealth;
        a->startingHealth = b->startingHealth;
    }
}

// fly is true when coming down from the flying bike, false when coming from the robot or car.
// playerState is left as it is, so that TransformToPlayer can later return to the form it names.
void PlayerStateManager::TransFormToBike(bool fly) {
    if (ih::Entity* host = BikeControllerObject.get(); host && !host->activeInHierarchy()) host->SetActive(true);
    PlayerManager* pm = PlayerManager::instance.get();
    // This is null in Player::bike, the state TransformToFlyBike sets; the flying bike replaces it
    // below, before the placement.
    ih::Entity* reference = pm ? pm->GetActiveControllerPosition() : nullptr;
    if (pm) pm->EnableActiveController(false);
    if (fly && flyBike) flyBike->SetActive(false);
    if (bike) bike->SetActive(true);
    if (pm) pm->currentPlayer = bike;
    if (pm && pm->playerState == Player::bike) reference = flyBike.get();
    SetPositionRotation(bike.get(), reference);
    currentPlayer = bike;
    if (fly) {
        TakeHealthOf(bike, flyBike);
        SetActiveControls(bikeData, true);
        SetActiveControls(flyControlData, false);
    } else {
        SetActiveControls(bikeData, true);
        SetActiveControls(cordexData, false);
        if (PlayerHealthBike* h = BikeHealth(bike))
            if (const ih::ShooterCharacter* c = characterController.get()) {
                // The full health comes along too, so the bar keeps its share: 40 of 100 on the
                // robot shows as 0.4 on the bike.
                h->currentHealth = c->currentHealth;
                h->startingHealth = c->maxHealth;
            }
    }
    OnChangePlayer();
}

void PlayerStateManager::TransformToFlyBike() {
    PlayerManager* pm = PlayerManager::instance.get();
    // From here PlayerManager treats neither the robot nor the car as active, and a later return
    // goes to the car form.
    if (pm) pm->playerState = Player::bike;
    if (bike) bike->SetActive(false);
    if (flyBike) flyBike->SetActive(true);
    if (pm) pm->currentPlayer = flyBike;
    SetPositionRotation(flyBike.get(), bike.get());
    if (ih::FlightCamera* cam = view.get()) cam->SetTarget(flyBike.get());
    currentPlayer = flyBike;
    SetActiveControls(flyControlData, true);
    SetActiveControls(bikeData, false);
    TakeHealthOf(flyBike, bike);
    OnChangePlayer();
}

void PlayerStateManager::TransformToPlayer() {
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) {
        // Has to run before the bikes go off, because activeInHierarchy is what tells which one
        // was ridden. The ground bike wins if both are active.
        if (bike && bike->activeInHierarchy()) pm->SetActiveControllerPosition(bike.get());
        else if (flyBike && flyBike->activeInHierarchy()) pm->SetActiveControllerPosition(flyBike.get());
    }
    if (bike) bike->SetActive(false);
    if (flyBike) flyBike->SetActive(false);
    SetActiveControls(bikeData, false);
    SetActiveControls(flyControlData, false);
    // Comes last: it switches the robot or car on where the lines above placed them, without
    // moving them again.
    if (pm) pm->TransformPlayerToPreviousState();
}

void PlayerStateManager::PutAway() {
    // Turns off both bikes and their controls but leaves currentPlayer alone;
    // PlayerManager::HandOverTo, which calls this, sets its own new player afterwards.
    if (bike) bike->SetActive(false);
    if (flyBike) flyBike->SetActive(false);
    SetActiveControls(bikeData, false);
    SetActiveControls(flyControlData, false);
}

}  // namespace ironhawk

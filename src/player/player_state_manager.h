#pragma once
// Switches between the robot or eagle form and the two bike forms (a motorbike and a flying
// bike, chosen in the carousel through Selected_Bike_Index), hands position and health from
// one form to the next, and keeps every form's health in step through the shared event.
#include <vector>

#include "base/bike_choice.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/kits/follow_camera.h"
#include "engine/kits/minimap_map.h"
#include "engine/kits/shooter_character.h"

namespace ironhawk {

class EventManagerTamsel;
class JetController;

enum class BikeState : int32_t { NORMAL = 0, FLY = 1 };

class PlayerStateManager : public ih::Component {
    IH_OBJECT(PlayerStateManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlayerStateManager>& t);

    // The carousel's choice: an index into bikes and flyBikes. Per run.
    static inline int32_t& Selected_Bike_Index = BikeChoice::index;
    // The scene's manager; the first one in the scene when none is registered.
    static PlayerStateManager* Instance();

    float startingHealth = 1500;
    ih::Ref<ih::Entity> BikeControllerObject;
    std::vector<ih::Ref<ih::Entity>> cordexData, bikeData, flyControlData;
    std::vector<ih::Ref<ih::Entity>> bikes, flyBikes;
    ih::Ref<ih::ShooterCharacter> characterController;
    ih::Ref<JetController> eagleController;
    ih::Ref<ih::Entity> robot;
    ih::Ref<ih::Entity> bike, flyBike;
    int32_t currentBike = 0;
    ih::Ref<ih::BikeCamera> bikecamera;
    ih::Ref<ih::FlightCamera> view;
    ih::Ref<ih::Entity> currentPlayer;  // runtime: the bike form in play
    ih::Ref<ih::MinimapMap> map;
    ih::Ref<EventManagerTamsel> eventManagerTamsel;
    // Placed for designers; no operation reads them.
    BikeState bikeState = BikeState::NORMAL;
    std::vector<ih::Ref<ih::Entity>> robots;
    int32_t currentRobot = 0;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void TransFormToBike(bool fly);
    void TransformToFlyBike();
    void TransformToPlayer();
    // A level's own form takes over (PlayerManager::HandOverTo): the bikes and their controls go off.
    void PutAway();
    void UpdateHealthOfAllControllers(float newHealth);
    void SetHealthOfControllers(float damageAmount);
    void SetActiveControls(const std::vector<ih::Ref<ih::Entity>>& data, bool val);
    void SetPositionRotation(ih::Entity* target, ih::Entity* reference);
    void OnChangePlayer();
    ih::Entity* GetCurrentPlayer() const { return currentPlayer.get(); }
    void UpdateHealth();

private:
    static inline ih::Ref<PlayerStateManager> instance_;
    template <class F>
    void ForEachBikeHealth(F&& f);
    void RaiseRobotHit(float damage);
    void TraceHealth(float damage);
};

}  // namespace ironhawk

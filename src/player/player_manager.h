#pragma once
// Owns the robot and car forms of a gameplay scene and switches between them, normally behind
// a full-screen transformation video. It is the one place where the rest of the game finds
// the player: currentPlayer names the position holder of the form in play.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/kits/minimap_map.h"

namespace ironhawk {

enum class Player : int32_t { robot = 0, car = 1, bike = 2 };

class PlayerManager : public ih::Component {
    IH_OBJECT(PlayerManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlayerManager>& t);

    static inline ih::Ref<PlayerManager> instance;

    ih::Ref<ih::MinimapMap> _MiniMap;
    ih::Ref<ih::Entity> car;    // the car form; carries JetController (the flying eagle)
    ih::Ref<ih::Entity> robot;  // the robot form; carries the shooter kit's character
    std::vector<ih::Ref<ih::Entity>> carstuff, robotStuff;  // shown only with their form
    ih::Ref<ih::Entity> minimapPlayer;
    Player playerState = Player::robot;  // runtime: the form in play
    ih::Ref<ih::Entity> currentPlayer;   // runtime: the position holder of the form in play
    ih::Ref<ih::Entity> VorlCamera;      // follows the car form
    ih::Ref<ih::Entity> cordexCamera;    // follows the robot form
    float lastTransformationTimeStamp = 0;  // runtime: seconds in the current form
    // Placed for designers; no operation reads them.
    ih::Ref<ih::Entity> carCanvas, robotCanvas, action;

    // The one lookup of the player: instance->currentPlayer, or null without a manager.
    static ih::Entity* CurrentPlayer() {
        PlayerManager* pm = instance.get();
        return pm ? pm->currentPlayer.get() : nullptr;
    }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void TransforPlayer();
    void TransformToRobot(bool UpdatePosition);
    void TransformToCar(bool UpdatePosition);
    void TransformPlayerToPreviousState();
    void TransformPlayerwithoutVideo();
    void TransformToRobotWoVideo();
    void TransformToCarWoVideo();
    void TransformToPreviousActiveController();
    // A level's own form (the hover eagle) takes over: the form in play and its controls go
    // off, `form` stands where `at` stands (when given) and becomes the player the enemies,
    // the minimap and the camera find. The robot and car switches stay as they were.
    void HandOverTo(ih::Entity* form, const ih::Entity* at);
    void EnableActiveController(bool enable);
    ih::Entity* GetActiveControllerPosition() const;
    void SetActiveControllerPosition(ih::Entity* newTransform);
    void SetPositionRotation(ih::Entity* to, ih::Entity* of);
    void ResetMiniMapPlayer();
    ih::Entity* TransformationDone() const { return currentPlayer.get(); }
    void ShowBannerAfterTransformationVideo();
    static float ClampAngle(float angle, float min, float max);

    static constexpr float kCarLift = 3;          // the car is placed this far above the robot
    static constexpr float kBannerDelay = 5;      // seconds of game time after a video
    static constexpr const char* kRobotVideo = "Robot.mp4";
    static constexpr const char* kCarVideo = "Car.mp4";

private:
    void ReportTimeInForm();
    void SetAll(const std::vector<ih::Ref<ih::Entity>>& list, bool on);
    void MarkerUnder(ih::Entity* form);
    void DetachMarker();
    void MoveCamera(const ih::Ref<ih::Entity>& cam, const ih::Ref<ih::Entity>& to);
    void CopyHealthToRobot();
    void CopyHealthToCar();
    void HideBanners();
    void PlayVideo(const char* file);
};

}  // namespace ironhawk

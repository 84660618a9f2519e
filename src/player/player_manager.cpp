/*
 * Switches a scene between its robot and car forms and records which one is in play. OnCreate
 * picks the first form from the saved tutorial flag; after that a switch places the new form at
 * the old one, swaps the forms and their object lists, moves the camera and the minimap marker,
 * and carries the health over. playerState changes late in a switch because the placement step
 * reads it to learn which form is being left. The video variants also hide the banners, play a
 * clip and schedule a banner. HandOverTo brings in a form from outside this pair.
 */
#include "player/player_manager.h"

#include <cmath>

#include "base/clamp_angle.h"
#include "base/game_session.h"
#include "base/global_strings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/car_camera.h"
#include "engine/kits/shooter_character.h"
#include "engine/runtime/prefs.h"
#include "engine/video/video.h"
#include "player/jet_controller.h"
#include "player/player_state_manager.h"
#include "services/drovan_ads_handler.h"
#include "services/velk_analytics_manager.h"

namespace ironhawk {

void PlayerManager::Describe(ih::TypeBuilder<PlayerManager>& t) {
    t.Field("_MiniMap", &PlayerManager::_MiniMap)
        .Field("car", &PlayerManager::car)
        .Field("robot", &PlayerManager::robot)
        .Field("carstuff", &PlayerManager::carstuff)
        .Field("robotStuff", &PlayerManager::robotStuff)
        .Field("minimapPlayer", &PlayerManager::minimapPlayer)
        .Field("VorlCamera", &PlayerManager::VorlCamera)
        .Field("cordexCamera", &PlayerManager::cordexCamera)
        .Field("carCanvas", &PlayerManager::carCanvas)
        .Field("robotCanvas", &PlayerManager::robotCanvas)
        .Field("action", &PlayerManager::action)
        .Op("TransforPlayer", &PlayerManager::TransforPlayer)
        .Op("TransformToRobot", &PlayerManager::TransformToRobot)
        .Op("TransformToCar", &PlayerManager::TransformToCar)
        .Op("TransformPlayerToPreviousState", &PlayerManager::TransformPlayerToPreviousState)
        .Op("TransformPlayerwithoutVideo", &PlayerManager::TransformPlayerwithoutVideo)
        .Op("TransformToRobotWoVideo", &PlayerManager::TransformToRobotWoVideo)
        .Op("TransformToCarWoVideo", &PlayerManager::TransformToCarWoVideo)
        .Op("TransformToPreviousActiveController",
            &PlayerManager::TransformToPreviousActiveController)
        .Op("EnableActiveController", &PlayerManager::EnableActiveController)
        .Op("SetActiveControllerPosition", &PlayerManager::SetActiveControllerPosition)
        .Op("ResetMiniMapPlayer", &PlayerManager::ResetMiniMapPlayer)
        .Op("ShowBannerAfterTransformationVideo",
            &PlayerManager::ShowBannerAfterTransformationVideo);
}

float PlayerManager::ClampAngle(float angle, float min, float max) {
    return ironhawk::ClampAngle(angle, min, max);
}

static void SetActive(const ih::Ref<ih::Entity>& e, bool on) {
    // Empty references are skipped, so callers can pass optional scene slots unchecked.
    if (e) e->SetActive(on);
}

static ih::ShooterCharacter* RobotController(const ih::Ref<ih::Entity>& robot) {
    return robot ? robot->GetComponent<ih::ShooterCharacter>() : nullptr;
}

static JetController* Jet(const ih::Ref<ih::Entity>& car) {
    return car ? car->GetComponent<JetController>() : nullptr;
}

// --- Start ---------------------------------------------------------------------------------

void PlayerManager::OnCreate() {
    if (!instance) instance = this;
    const ih::Prefs* prefs = ih::Prefs::Of(world());
    // A missing prefs store or an unset key reads as not done, so the scene then starts with the
    // robot.
    const bool tutorialDone = prefs && prefs->GetInt(Keys::Tu, 0) == 1;
    if (tutorialDone) {
        // The car form; the robot is left as the scene has it.
        SetActive(car, true);
        SetAll(carstuff, true);
        playerState = Player::car;
        currentPlayer = car;
        MarkerUnder(car.get());
    } else {
        ih::ShooterCharacter* c = RobotController(robot);
        if (c) c->currentHealth = c->maxHealth;
        SetActive(robot, true);
        currentPlayer = robot;
        SetAll(robotStuff, true);
        playerState = Player::robot;
        MarkerUnder(robot.get());
        // Filled again after the activation, so the robot starts at full health even if switching
        // it on changed the value.
        if (c) c->currentHealth = c->maxHealth;
    }
}

void PlayerManager::OnStart() {
    lastTransformationTimeStamp = float(world().time().realtime);
}

void PlayerManager::OnFrame() {
    lastTransformationTimeStamp += world().time().deltaTime;
}

// --- Switches with video -------------------------------------------------------------------

void PlayerManager::ReportTimeInForm() {
    // 2147483520 is the largest float below 2^31; the next one up, 2147483648, would not fit the
    // int cast below.
    const float t = lastTransformationTimeStamp;
    // A time that is not a finite 32-bit number of seconds has no whole-second value.
    if (std::isfinite(t) && std::abs(t) < 2147483520.0f)
        (void)VelkAnalyticsManager::RoundOff(int(t), 20);
    lastTransformationTimeStamp = 0;
}

void PlayerManager::TransforPlayer() {
    ReportTimeInForm();
    // Any state but robot goes to the robot here, Player::bike included.
    if (playerState == Player::robot) TransformToCar(true);
    else TransformToRobot(true);
    VelkAnalyticsManager::hudButtonPressed("Transform");
}

void PlayerManager::TransformPlayerToPreviousState() {
    ReportTimeInForm();
    // Re-enters the stored form without placing it, because PlayerStateManager::TransformToPlayer
    // puts both forms at the active bike first. TransformToFlyBike stores Player::bike, so a
    // return after flying takes the car branch, while a ride without flying brings back the form
    // that was left.
    if (playerState == Player::robot) TransformToRobot(false);
    else TransformToCar(false);
    VelkAnalyticsManager::hudButtonPressed("Transform");
}

void PlayerManager::TransformToRobot(bool UpdatePosition) {
    if (UpdatePosition) SetPositionRotation(robot.get(), car.get());
    SetActive(car, false);
    DetachMarker();
    SetAll(carstuff, false);
    MoveCamera(cordexCamera, VorlCamera);
    SetActive(robot, true);
    MarkerUnder(robot.get());
    HideBanners();
    PlayVideo(kRobotVideo);
    currentPlayer = robot;
    SetAll(robotStuff, true);
    playerState = Player::robot;
    CopyHealthToRobot();
    static constexpr ih::Name kBanner{"ShowBannerAfterTransformationVideo"};
    Invoke(kBanner, kBannerDelay);
}

void PlayerManager::TransformToCar(bool UpdatePosition) {
    // Placement comes first, while playerState still names the form being left. When that is the
    // robot the car gets the lift: a robot at height 10 puts the car at 13. Setting playerState
    // earlier would leave the car at the robot's own height.
    if (UpdatePosition) SetPositionRotation(car.get(), robot.get());
    SetActive(robot, false);
    SetAll(robotStuff, false);
    SetActive(car, true);
    HideBanners();
    PlayVideo(kCarVideo);
    CopyHealthToCar();
    MoveCamera(VorlCamera, cordexCamera);
    currentPlayer = car;
    MarkerUnder(car.get());
    SetAll(carstuff, true);
    // Repeated once the car's objects are on, so the camera ends at the robot camera's place even
    // if switching them on moved it.
    MoveCamera(VorlCamera, cordexCamera);
    playerState = Player::car;
    static constexpr ih::Name kBanner{"ShowBannerAfterTransformationVideo"};
    Invoke(kBanner, kBannerDelay);
}

void PlayerManager::TransformToPreviousActiveController() {
    // Runs the switch again for the stored form, placement included; with Player::bike neither
    // branch matches and nothing happens.
    if (playerState == Player::car) TransformToCar(true);
    else if (playerState == Player::robot) TransformToRobot(true);
}

void PlayerManager::HandOverTo(ih::Entity* form, const ih::Entity* at) {
    if (!form) return;
    ReportTimeInForm();
    ih::Entity* old = currentPlayer.get();
    // This handles only the robot and the car. The bikes need PutAway below, and the direct
    // SetActive after it covers a player that is neither, such as a form handed over earlier.
    EnableActiveController(false);
    if (PlayerStateManager* bikes = PlayerStateManager::Instance()) bikes->PutAway();
    if (old && old != form) old->SetActive(false);
    DetachMarker();
    // Takes the whole rotation, pitch and roll included, unlike SetPositionRotation, and adds no
    // lift.
    if (at) form->SetPositionAndRotation(at->position(), at->rotation());
    form->SetActive(true);
    // playerState is not touched, so a later TransforPlayer still works from the state it held
    // before.
    currentPlayer = form;
    MarkerUnder(form);
    if (ih::MinimapMap* map = _MiniMap.get()) map->SetTarget(form);
    ih::log::Info("PlayerManager: {} takes over as the player", form->name());
}

// --- Switches without video ----------------------------------------------------------------

void PlayerManager::TransformPlayerwithoutVideo() {
    if (playerState == Player::robot) TransformToCarWoVideo();
    else TransformToRobotWoVideo();
}

void PlayerManager::TransformToCarWoVideo() {
    SetPositionRotation(car.get(), robot.get());
    SetActive(robot, false);
    SetAll(robotStuff, false);
    SetActive(car, true);
    CopyHealthToCar();
    MoveCamera(VorlCamera, cordexCamera);
    currentPlayer = car;
    MarkerUnder(car.get());
    SetAll(carstuff, true);
    MoveCamera(VorlCamera, cordexCamera);
    playerState = Player::car;
}

void PlayerManager::TransformToRobotWoVideo() {
    SetPositionRotation(robot.get(), car.get());
    SetActive(car, false);
    DetachMarker();
    SetAll(carstuff, false);
    SetActive(robot, true);
    MarkerUnder(robot.get());
    MoveCamera(cordexCamera, VorlCamera);
    currentPlayer = robot;
    SetAll(robotStuff, true);
    playerState = Player::robot;
    CopyHealthToRobot();
}

// --- The active form -----------------------------------------------------------------------

void PlayerManager::EnableActiveController(bool enable) {
    // With Player::bike neither branch runs, so nothing is switched.
    if (playerState == Player::car) {
        SetActive(car, enable);
        SetAll(carstuff, enable);
    } else if (playerState == Player::robot) {
        SetActive(robot, enable);
        SetAll(robotStuff, enable);
    }
}

ih::Entity* PlayerManager::GetActiveControllerPosition() const {
    if (playerState == Player::car) return car.get();
    if (playerState == Player::robot) return robot.get();
    // Player::bike has no form here; TransFormToBike meets this null by using the flying bike as
    // its reference.
    return nullptr;
}

void PlayerManager::SetActiveControllerPosition(ih::Entity* newTransform) {
    if (!newTransform) return;
    // The car is placed from the robot, so the order matters. In the robot state both calls add
    // the lift: from height 10 the robot goes to 13 and the car to 16. In the other states both
    // end at 10.
    SetPositionRotation(robot.get(), newTransform);
    SetPositionRotation(car.get(), robot.get());
}

// The new form keeps its own pitch and roll and takes the old one's heading; leaving the
// robot, the car is placed above it.
void PlayerManager::SetPositionRotation(ih::Entity* to, ih::Entity* of) {
    if (!to || !of) return;
    ih::Vec3 p = of->position();
    if (playerState == Player::robot) p.y += kCarLift;
    const ih::Vec3 own = to->localEulerAngles();
    const ih::Vec3 old = of->localEulerAngles();
    to->SetPosition(p);
    to->SetLocalEulerAngles({own.x, old.y, own.z});
    if (ih::MinimapMap* map = _MiniMap.get()) map->SetTarget(to);
}

void PlayerManager::ResetMiniMapPlayer() {
    if (ih::Entity* m = minimapPlayer.get()) {
        m->SetLocalPosition(ih::Vec3(0));
        m->SetLocalRotation(ih::Quat(1, 0, 0, 0));
    }
}

void PlayerManager::MarkerUnder(ih::Entity* form) {
    if (ih::Entity* m = minimapPlayer.get(); m && form) m->SetParent(form, false);
    // The reset has to follow the reparenting, since local zero then means the new form's own
    // origin.
    ResetMiniMapPlayer();
}

void PlayerManager::DetachMarker() {
    if (ih::Entity* m = minimapPlayer.get()) m->SetParent(nullptr);
}

void PlayerManager::SetAll(const std::vector<ih::Ref<ih::Entity>>& list, bool on) {
    for (const auto& e : list) SetActive(e, on);
}

void PlayerManager::MoveCamera(const ih::Ref<ih::Entity>& cam, const ih::Ref<ih::Entity>& to) {
    // Does nothing unless both cameras are set. A camera with the car kit's follow component is
    // moved through it, others directly.
    if (!cam || !to) return;
    if (auto* follow = cam->GetComponent<ih::CarCamera>()) follow->MoveTo(to->position());
    else cam->SetPosition(to->position());
}

// The robot's health comes from the eagle as it is; the eagle's from the robot in whole points.
void PlayerManager::CopyHealthToRobot() {
    ih::ShooterCharacter* c = RobotController(robot);
    JetController* jet = Jet(car);
    if (c && jet) c->currentHealth = jet->currentHealh;
}

void PlayerManager::CopyHealthToCar() {
    // Uses the kit's current character, not this manager's robot. A health of 72.9 arrives as 72;
    // without a character or an eagle nothing is copied.
    ih::ShooterCharacter* c = ih::ShooterCharacter::current.get();
    JetController* jet = Jet(car);
    if (c && jet) jet->currentHealh = std::trunc(c->currentHealth);
}

// --- Ads and video -------------------------------------------------------------------------

void PlayerManager::HideBanners() {
    if (DrovanAdsHandler* ads = DrovanAdsHandler::Instance(world())) ads->HideAllBanners();
}

void PlayerManager::PlayVideo(const char* file) {
    ih::PlayFullScreenVideo(world(), file);
}

void PlayerManager::ShowBannerAfterTransformationVideo() {
    // Checked when the delayed call fires, because the game may have left gameplay in the 5
    // seconds since the switch.
    if (GameSession::ShowingGamePlay()) {
        ih::log::Info("ShowBannerAfterTransformationVideo");
        if (DrovanAdsHandler* ads = DrovanAdsHandler::Instance(world())) ads->ShowTopBanner(0);
    } else {
        ih::log::Info("Current State is not Gameplay");
    }
}

}  // namespace ironhawk

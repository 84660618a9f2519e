/*
 * Builds the world that the player tests share: a JSON scene with both forms and everything the
 * switcher refers to, and a fixture that loads it. SetUp prepares the world, input and videos;
 * LoadWithTutorial then stores the tutorial value and loads the scene; after that the accessors
 * reach the forms through PlayerManager's static instance. Tests add their own entities by passing
 * more JSON, which is how the bike tests extend the scene.
 */
#pragma once
// The two player forms on the guard world: the robot (the shooter kit's character), the eagle
// (rigid body, JetController, a launcher), the player switcher with its cameras, minimap and
// control sets, the session manager and the panel switcher, the shared health event and the
// two transformation videos.
#include "fixtures/guard_world.h"

#include "engine/input/input.h"
#include "engine/kits/shooter_character.h"
#include "engine/video/video.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"
#include "shell/local_game_manager.h"
#include "shell/ui_manager.h"

namespace playertest {

using guardtest::json;

// The extra text goes in after the Canvas entity and before the closing bracket, so it has to
// start with a comma, or be empty, to keep the JSON valid. Both forms, their cameras and their
// control sets start inactive, so whatever is active after loading was switched on by the
// components. Object fields refer to other entries by id: "car": "eagle" points to the entity with
// the id "eagle".
inline std::string PlayerScene(const std::string& extra = "") {
    return R"({"entities": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200], "walkable": true}]},
      {"name": "Sound", "components": [{"type": "SoundManager", "effects": "fx", "onComplete": "complete"}],
        "children": [{"name": "Effects", "components": [{"type": "AudioSource", "id": "fx"}]}]},
      {"name": "Players", "components": [{"type": "PlayerManager", "id": "pm", "car": "eagle", "robot": "robot",
          "carstuff": ["eagleStuff", "eagleCam"], "robotStuff": ["robotStuff", "robotCam"], "_MiniMap": "map",
          "minimapPlayer": "marker", "VorlCamera": "eagleCam", "cordexCamera": "robotCam"}]},
      {"name": "Game", "tag": "GameController", "components": [{"type": "EventManagerTamsel"},
          {"type": "LocalGameManager", "cam": "robotCam"}]},
      {"id": "eagle", "name": "Eagle", "tag": "Player", "active": false, "position": [0, 40, 0], "rotation": [10, 0, 0],
        "components": [
          {"type": "SphereCollider", "radius": 1},
          {"type": "Rigidbody", "useGravity": false, "drag": 1},
          {"type": "JetController", "sld": "throttle", "maxHealth": 100, "movementSpeed": 30, "healthSlider": "bar"}],
        "children": [{"name": "Launcher", "components": [{"type": "LauncherController"}],
          "children": [{"name": "Rockets", "components": [{"type": "WeaponLauncher", "fireRate": 5, "speed": 100, "damage": 40}]}]}]},
      {"id": "robot", "name": "Robot", "tag": "Player", "active": false, "components": [
          {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
          {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
          {"type": "ShooterCharacter", "maxHealth": 100}]},
      {"id": "eagleCam", "name": "EagleCam", "active": false, "components": [{"type": "CarCamera", "target": "eagle"}]},
      {"id": "robotCam", "name": "RobotCam", "active": false, "components": [{"type": "Camera"}]},
      {"id": "eagleStuff", "name": "EagleStuff", "active": false},
      {"id": "robotStuff", "name": "RobotStuff", "active": false},
      {"id": "map", "name": "Map", "components": [{"type": "MinimapMap"}]},
      {"id": "marker", "name": "Marker"},
      {"name": "Canvas", "components": [{"type": "UIManager", "gamePlay": "hud"}], "children": [
          {"id": "hud", "name": "HUD", "components": [{"type": "Slider", "id": "throttle"}, {"type": "Image", "id": "bar"}]}]})" +
           extra + "]}";
}

// The accessors dereference without checking, so they may be used only after a scene has been
// loaded.
class PlayerWorld : public guardtest::GuardWorld {
protected:
    // The base runs first because it provides the world that input and video are added to. The two
    // file names have to match those the switcher plays, and tests that wait for a video count on
    // the 1.5 seconds.
    void SetUp() override {
        GuardWorld::SetUp();
        world->AddSystem<ih::Input>();
        ih::VideoSystem& video = ih::InstallVideo(*world);
        video.Add("Robot.mp4", 1.5f);
        video.Add("Car.mp4", 1.5f);
    }
    // Stores "Tu" before the scene loads (the tutorial done, or not).
    void LoadWithTutorial(bool done, const std::string& extra = "") {
        // When the tutorial is not done, the key is left out rather than stored as 0. It has to be
        // written before the load, since the starting form is picked from it.
        if (done) prefs->SetInt("Tu", 1);
        Load(PlayerScene(extra));
    }
    ironhawk::PlayerManager& pm() const { return *ironhawk::PlayerManager::instance; }
    // The eagle is the manager's car field, so it goes with Player::car in the state checks.
    ih::Entity& eagle() const { return *pm().car; }
    ih::Entity& robot() const { return *pm().robot; }
    ironhawk::JetController& jet() const { return *eagle().GetComponent<ironhawk::JetController>(); }
    // The robot's health is held by the shooter kit's character, while the eagle's is held by its
    // JetController.
    ih::ShooterCharacter& kit() const { return *robot().GetComponent<ih::ShooterCharacter>(); }
    // Returns a count, so a test can tell a message logged once from one repeated or never logged.
    size_t Logged(const std::string& msg) const { return Lines({{"ev", "log"}, {"msg", msg}}).size(); }
};

}  // namespace playertest

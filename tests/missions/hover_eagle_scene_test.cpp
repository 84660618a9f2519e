// The hover eagle's level on the guard world: the hand-over from the form in play, the guns
// that take the eagle as their target, the win (every target down, then a park on the pad),
// and the designer mistakes the loader refuses.
#include <gtest/gtest.h>

#include "enemies/mech_enemy_ai.h"
#include "engine/kits/minimap_marker.h"
#include "fixtures/guard_world.h"
#include "missions/destructable_items.h"
#include "missions/hover_eagle_scene.h"
#include "missions/parkdistance.h"
#include "player/player_state_manager.h"
#include "shell/local_game_manager.h"

namespace guardtest {
namespace {

// The eagle (as the landing scene has it, without its model), its panel, a switch that the
// level hides, the pad, one gun and one prop to bomb, and an unarmed prop. `scene` replaces the level's own fields.
std::string LevelScene(const std::string& scene) {
    // The text continues the entity list opened by kSession, hence the leading comma. The level
    // entity comes last and starts inactive, so a test decides when it switches on. The scene
    // argument is spliced in after the component's type and a comma, so it must be a list of
    // fields with no trailing comma.
    return kSession + std::string(R"(,
    {"id": "eagle", "name": "HoverEagle", "tag": "Player", "active": false, "components": [
        {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.6, 0.8, 1.6]},
        {"type": "Rigidbody", "mass": 20, "drag": 1, "angularDrag": 2},
        {"type": "HelicopterController", "ControlPanel": "panel.hover", "HelicopterModel": "eagle", "upForce": 400},
        {"type": "parkdistance", "ray1Point": "ray0", "ray2Point": "ray1", "parkPointFr": "fr", "parkPointFl": "fl",
         "parkPointRr": "rr", "parkPointRl": "rl"}],
      "children": [{"id": "ray0", "name": "Ray0", "position": [0, 0.1, 0.6]}, {"id": "ray1", "name": "Ray1", "position": [0, 0.1, -0.6]}]},
    {"id": "panel.hover", "name": "HoverControls", "active": false, "components": [{"type": "ControlPanel"}]},
    {"id": "switch", "name": "Transform"},
    {"id": "bike", "name": "Bike", "active": false},
    {"id": "bikeHud", "name": "BikeHud", "active": false},
    {"name": "Bikes", "components": [{"type": "PlayerStateManager", "bikes": ["bike"], "bikeData": ["bikeHud"],
        "characterController": "player"}]},
    {"id": "start", "name": "Start", "position": [20, 0, 0], "rotation": [0, 90, 0]},
    {"id": "pad", "name": "Pad", "tag": "Landing", "position": [-20, 0.1, 0],
      "components": [{"type": "BoxCollider", "size": [8, 0.2, 8]}, {"type": "MinimapMarker"}],
      "children": [{"id": "fr", "name": "FR", "position": [3, 0.1, 3]}, {"id": "fl", "name": "FL", "position": [-3, 0.1, 3]},
                   {"id": "rr", "name": "RR", "position": [3, 0.1, -3]}, {"id": "rl", "name": "RL", "position": [-3, 0.1, -3]}]},
    {"id": "gun", "name": "Gun", "position": [0, 0, 20], "components": [{"type": "BoxCollider", "size": [3, 2, 3]}, {"type": "MinimapMarker"},
        {"type": "MechEnemyAi", "modelType": "antiAircraft", "health": {"totalHealth": 100}}]},
    {"id": "cache", "name": "Cache", "position": [0, 0, -20], "components": [{"type": "MinimapMarker"},
        {"type": "DestructableItems", "isActive": true, "isAlive": true, "currentHealth": 100}]},
    {"id": "crate", "name": "Crate", "components": [{"type": "DestructableItems", "isAlive": true, "currentHealth": 100}]},
    {"id": "level", "name": "Rooftops", "active": false, "components": [
        {"type": "HoverEagleScene", )") + scene + "}]}";
}

// A complete level with one gun and one prop, which makes two targets. The crate is in the scene
// but not listed here, so it does not count.
const std::string kLevel = R"("hoverEagle": "eagle", "start": "start", "hoverStuff": ["panel.hover"], "hidden": ["switch"],
    "guns": ["gun"], "targets": ["cache"], "pad": "pad", "missionStatement": "Bomb them.", "parkStatement": "Land.",
    "missionEnd": "Done.")";

class HoverLevel : public GuardWorld {
protected:
    // The order matters: the robot must be in play before the level switches on, because the level
    // takes over from the current form. The short run at the end gives it time to do so.
    void Play() {
        Load(BaseScene(LevelScene(kLevel)));
        Find("Player")->SetActive(true);  // the robot is in play
        Find("Session")->GetComponent<ironhawk::LocalGameManager>()->customScenes = {Any("Rooftops")};
        Any("Rooftops")->SetActive(true);
        Run(0.1);
    }
    ironhawk::HoverEagleScene* level() const { return Any("Rooftops")->GetComponent<ironhawk::HoverEagleScene>(); }
    // Expects the named entity to carry a MinimapMarker; the pad, the gun and the cache do.
    bool MarkerShown(const std::string& name) const {
        return Any(name)->GetComponent<ih::MinimapMarker>()->visible();
    }
};

TEST_F(HoverLevel, SwitchedOnItHandsThePlayerTheHoverEagleAtItsStartWithItsControls) {
    Play();
    ih::Entity* eagle = Find("HoverEagle");
    ASSERT_TRUE(eagle);
    EXPECT_EQ(player(), eagle) << "enemies, the minimap and the crowd focus find the hover eagle";
    EXPECT_FALSE(Any("Player")->activeSelf()) << "the form in play goes off";
    // The scene gives the eagle no position of its own, so x = 20 and a heading of 90 degrees can
    // only come from the start point. The tolerances allow for the physics that has run since.
    EXPECT_NEAR(eagle->position().x, 20, 0.5) << "it starts where the start point stands";
    EXPECT_NEAR(eagle->eulerAngles().y, 90, 1);
    EXPECT_TRUE(Find("HoverControls")) << "its controls come with it";
    EXPECT_FALSE(Any("Transform")->activeSelf()) << "the robot/car switch is hidden meanwhile";
    EXPECT_FALSE(Lines({{"ev", "hover"}, {"engine", true}}).empty()) << "the panel found the eagle and started it";
    auto* gun = Find("Gun")->GetComponent<ironhawk::MechEnemyAi>();
    EXPECT_TRUE(gun->isAlive);
    EXPECT_EQ(gun->target.get(), eagle) << "the guns turn on the hover eagle";
    EXPECT_FALSE(MarkerShown("Pad")) << "the pad shows on the map only once the roofs are clear";
    // One gun plus one listed prop.
    EXPECT_EQ(level()->remaining, 2);
}

TEST_F(HoverLevel, ABikeInPlayWhenItStartsGoesOffWithItsControls) {
    Load(BaseScene(LevelScene(kLevel)));
    Find("Player")->SetActive(true);
    // Play() is not used here because the bike has to replace the robot before the level switches
    // on.
    Find("Bikes")->GetComponent<ironhawk::PlayerStateManager>()->TransFormToBike(false);
    Run(0.1);
    // The bike and its HUD start inactive in the scene. Without these two checks, the later ones
    // that expect them to be off would also pass if the bike had never been in play.
    ASSERT_EQ(player(), Find("Bike")) << "on the motorbike";
    ASSERT_TRUE(Find("BikeHud"));
    Any("Rooftops")->SetActive(true);
    Run(0.1);
    EXPECT_EQ(player(), Find("HoverEagle"));
    EXPECT_FALSE(Any("Bike")->activeSelf());
    EXPECT_FALSE(Any("BikeHud")->activeSelf()) << "no second camera or HUD left over";
    EXPECT_FALSE(Any("Player")->activeSelf());
}

TEST_F(HoverLevel, ItIsWonByAParkOnThePadOnceEveryTargetIsDownAndNotBefore) {
    Play();
    ih::Entity* eagle = Find("HoverEagle");
    auto* landing = eagle->GetComponent<ironhawk::parkdistance>();
    // Parked on the pad with a target still standing: no win.
    eagle->SetPosition({-20, 0.5, 0});
    // The eagle's box reaches from its origin upwards (centre 0.4, height 0.8), so at y = 0.5 it
    // hangs a little above the pad and has to drop. The landing check gets up to 3 seconds to
    // report the park.
    ASSERT_TRUE(RunUntil(3, [&] { return landing->inperfection; })) << "it settles on the pad";
    // The level gets some more time to see the park, so a missing win line means that the win is
    // held back and not merely late.
    Run(0.2);
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Rooftops: Mission End : "}}).size(), 0u);
    // The gun has a total health of 100, so this one hit brings it down and the count goes from 2
    // to 1.
    world->SendMessage(Find("Gun"), "TakeDamage", int32_t(100));
    Run(0.1);
    EXPECT_EQ(level()->remaining, 1);
    EXPECT_FALSE(MarkerShown("Gun")) << "a fallen target leaves the map";
    // The eagle is still parked, and one standing target is enough to hold back the win.
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Rooftops: Mission End : "}}).size(), 0u);
    // The cache also has 100 health. Its fall clears the last target, which brings up the pad's
    // marker and, with the eagle already down, completes the win.
    world->SendMessage(Find("Cache"), "TakeDamage", int32_t(100));
    Run(0.1);
    EXPECT_EQ(level()->remaining, 0);
    EXPECT_FALSE(MarkerShown("Cache"));
    EXPECT_TRUE(MarkerShown("Pad"));
    EXPECT_EQ(Lines({{"ev", "hover.cleared"}}).size(), 1u);
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Rooftops: Mission End : "}}).size(), 1u) << "already parked: won at once";
    EXPECT_TRUE(Find("Rooftops")) << "its roofs and pad stay under the eagle";
    // Both winning conditions stay true for this whole second, so a level that did not remember
    // its win would log the line again.
    Run(1);
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Rooftops: Mission End : "}}).size(), 1u) << "won once";
}

// The fields stand in for kLevel in the scene, and the error is a piece of text that one of the
// loader's messages must contain.
struct Mistake {
    const char* name;
    std::string fields;
    const char* error;
};

class HoverLevelMistakes : public GuardWorld, public ::testing::WithParamInterface<Mistake> {};

TEST_P(HoverLevelMistakes, AreRefusedWithTheFieldNamed) {
    std::vector<std::string> errors;
    // The scene is instantiated directly, with an error list of its own, because here a failed
    // load is the expected result.
    EXPECT_FALSE(ih::InstantiateScene(*world, *lib, json::parse(BaseScene(LevelScene(GetParam().fields))),
                                      "scenes/bad.json", errors));
    // This has to stop the test, since errors.front() below is not allowed on an empty list.
    ASSERT_FALSE(errors.empty());
    bool found = false;
    // One bad field may lead to several messages, so a match in any of them counts, wherever it
    // stands in the list.
    for (auto& e : errors) found |= e.find(GetParam().error) != std::string::npos;
    EXPECT_TRUE(found) << errors.front();
    EXPECT_FALSE(world->Find("Rooftops")) << "a scene with an error creates nothing";
}

// The messages start with the path of the field at fault. In UnarmedTarget the crate is the second
// entry, so it is targets/1 counting from zero, and it fails because the scene gives it isAlive
// but not isActive. EagleWithoutController points at the id "switch", yet the message quotes that
// entity's name, "Transform".
INSTANTIATE_TEST_SUITE_P(
    Designer, HoverLevelMistakes,
    ::testing::Values(
        Mistake{"NoEagle", R"("start": "start", "targets": ["cache"])", "hoverEagle: a hover eagle level needs its hover eagle"},
        Mistake{"EagleWithoutController", R"("hoverEagle": "switch", "start": "start", "targets": ["cache"])",
                "hoverEagle: the hover eagle needs a HelicopterController and a parkdistance landing check, \"Transform\""},
        Mistake{"NoStart", R"("hoverEagle": "eagle", "targets": ["cache"])", "start: a hover eagle level needs a start point"},
        Mistake{"NothingToBomb", R"("hoverEagle": "eagle", "start": "start", "guns": [], "targets": [])",
                "targets: a hover eagle level needs guns or props to bomb"},
        Mistake{"UnarmedTarget", R"("hoverEagle": "eagle", "start": "start", "targets": ["cache", "crate"])",
                "targets/1: a target must start armed and alive (isActive, isAlive), \"Crate\" is not"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace guardtest

// The character carousel on a small scene: the circular and linear layouts, stepping with the
// arrows and the keys, taps and drags by the pointer and by touch, the per-model actions, the
// bike choice for the next session and the main screen's copy.
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "player/player_state_manager.h"
#include "shell/shell_fixtures.h"
#include "ui/velk_item.h"
#include "ui/velk_selector_editor.h"
#include "ui/velk_selector_game_manager.h"
#include "ui/velk_selector_manager.h"

namespace shelltest {
namespace {

using ironhawk::PlayerStateManager;
using ironhawk::VelkItem;
using ironhawk::VelkSelectorEditor;
using ironhawk::VelkSelectorGameManager;
using ironhawk::VelkSelectorManager;

// Tests fill this with designated initializers, which must follow the declaration order, so the
// place of a new field matters.
struct Options {
    int models = 4;
    const char* type = "Circular";
    bool bike = false;
    const char* onclick = "ChangeMaterial";
    bool labels = true;
};

// Scene parts refer to each other by id ("cam", "spot", "display", "menu"), so a renamed id has to
// change wherever it is referenced.
std::string CarouselScene(const Options& o) {
    ojson models = ojson::array();
    // The entity name has no space ("Model2") while objectName has one ("Model 2"), so a test can
    // tell which of the two a label or a copy took.
    for (int i = 0; i < o.models; ++i)
        models.push_back({{"name", "Model" + std::to_string(i)},
                          {"components",
                           {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                            {{"type", "Renderer"}, {"size", {1, 1, 1}}},
                            {{"type", "VelkItem"},
                             {"objectName", "Model " + std::to_string(i)},
                             {"ItemData", "about " + std::to_string(i)},
                             {"Materials", {"skinA", "skinB", "skinC"}}}}}});
    ojson editor = {{"type", "VelkSelectorEditor"},
                    {"MenuCamera", "cam"},
                    {"CameraOffset", 8},
                    {"Type", o.type},
                    {"Radius", 3}};
    if (std::string(o.type) == "Linear") editor["LinearZ"] = 1;
    ojson doc = {{"entities",
                  {{{"id", "camEntity"},
                    {"name", "Main Camera"},
                    {"tag", "MainCamera"},
                    {"components", {{{"type", "Camera"}, {"id", "cam"}}}}},
                   {{"id", "spot"}, {"name", "Spot"}, {"position", {0, 0, -20}}},
                   {{"name", "Display"},
                    {"components",
                     {{{"type", "VelkSelectorGameManager"},
                       {"id", "display"},
                       {"PosInMainScreen", "spot"}}}}},
                   {{"id", "menu"}, {"name", "SelectorMenu"}},
                   {{"id", "carousel"},
                    {"name", "Carousel"},
                    {"components",
                     {editor,
                      {{"type", "VelkSelectorManager"},
                       {"id", "selector"},
                       {"GlobalVariables", "display"},
                       {"isBikeSelection", o.bike},
                       {"Onclick", o.onclick},
                       {"SelectionSpeed", 8},
                       {"DragSpeed", 10},
                       {"selectorMenu", "menu"}}}},
                    {"children", models}}}}};
    // The Arrow button covers the 100 by 100 pixel corner at the origin, so taps and drags meant
    // for the carousel have to stay out of it; the drags here run at y = 300.
    ojson canvas = {{"name", "Canvas"},
                    {"components", {{{"type", "Canvas"}}}},
                    {"children",
                     {{{"name", "Arrow"},
                       {"components",
                        {{{"type", "RectTransform"},
                          {"anchorMin", {0, 0}},
                          {"anchorMax", {0, 0}},
                          {"pivot", {0, 0}},
                          {"sizeDelta", {100, 100}}},
                         {{"type", "Image"}},
                         {{"type", "Button"}}}}}}}};
    if (o.labels) {
        canvas["children"].push_back(
            {{"name", "TextItemSelected"}, {"components", {{{"type", "Text"}}}}});
        canvas["children"].push_back({{"name", "ItemData"}, {"components", {{{"type", "Text"}}}}});
    }
    doc["entities"].push_back(canvas);
    return doc.dump();
}

// The ids match the Materials list each VelkItem gets in CarouselScene, in the same order, so
// material index 0 is skinA.
const char* kSkins =
    R"({"assets": [{"type": "Material", "id": "skinA"}, {"type": "Material", "id": "skinB"}, {"type": "Material", "id": "skinC"}]})";

class Carousel : public ::testing::Test {
protected:
    void Start(const Options& o) {
        // The old game is destroyed before the new one is built; the assignment alone would
        // construct the second while the first still lived. The circle test calls Start once per
        // case.
        game.reset();
        game =
            std::make_unique<Game>(Scenes{{"Menu", CarouselScene(o)}}, DefaultSettings(), kSkins);
        input = game->w().AddSystem<ih::Input>();
        game->w().AddSystem<ih::UiSystem>();
        ih::InstallPhysics(game->w());
        game->Load("Menu");
        game->Frame();
        sel = game->Get<VelkSelectorManager>("Carousel");
        ASSERT_TRUE(sel);
    }
    ih::Entity* Model(int i) const { return sel->entity()->children()[size_t(i)]; }
    void Settle(double s = 3) { game->RunFor(s); }
    ih::Vec2 ScreenOf(const ih::Vec3& p) const {
        const ih::Vec3 s = ih::Camera::Main(game->w())->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // One frame per call, so a press and its release reach the game in separate frames.
    void Pointer(const ih::Vec2& p, bool down) {
        input->SetPointer(p);
        input->SetPointerButton(0, down);
        game->Frame();
    }
    void Tap(const ih::Vec2& p) {
        Pointer(p, true);
        Pointer(p, false);
    }
    // The fifth move already lands on the end point, so the release adds no distance of its own.
    // From 900 to 450 each move is 90 px.
    void Drag(const ih::Vec2& from, const ih::Vec2& to) {
        Pointer(from, true);
        for (int i = 1; i <= 5; ++i) Pointer(from + (to - from) * (float(i) / 5), true);
        Pointer(to, false);
    }
    std::string Label(const char* name) const {
        return game->Get<ih::Text>("Canvas/" + std::string(name))->text;
    }
    // Owns the world; the two raw pointers below only borrow from it, so they are valid until the
    // next reset and Start fetches them again.
    std::unique_ptr<Game> game;
    ih::Input* input = nullptr;
    VelkSelectorManager* sel = nullptr;
};

TEST_F(Carousel, ACircleSpacesItsModelsByWholeDegreesAndTurnsTheSelectedOneToTheCamera) {
    struct Case {
        int models;
        float angle;
    };
    // Seven models show the whole degrees: 360 / 7 is 51.43, which becomes 51, so the seven steps
    // cover 357 degrees and the last gap is slightly wider. Four divide evenly into 90.
    for (const Case c : {Case{4, 90}, Case{7, 51}}) {
        Start({.models = c.models});
        EXPECT_EQ(sel->angle, c.angle);
        EXPECT_FALSE(game->Get<VelkSelectorEditor>("Carousel")->enabled())
            << "the layout serves designers only";
        for (int k = 0; k < c.models; ++k) {
            const float rad = glm::radians(c.angle * float(k));
            // Slot k lies k angles from +x towards +z at Radius 3: of four models, model 1 is at
            // (0, 0, 3) and model 2 at (-3, 0, 0).
            const ih::Vec3 slot(std::cos(rad) * 3, 0, std::sin(rad) * 3);
            EXPECT_LT(glm::length(Model(k)->localPosition() - slot), 1e-3f)
                << c.models << " models, model " << k;
        }
        // The camera looks along -x from CameraOffset.
        ih::Entity* cam = game->Find("Main Camera");
        EXPECT_LT(glm::length(cam->position() - ih::Vec3(8, 0, 0)), 1e-4f);
        EXPECT_LT(glm::length(cam->forward() - ih::Vec3(-1, 0, 0)), 1e-4f);
        // Two steps: model 2 comes round to +x, in front of the camera.
        sel->Pressed(true);
        sel->Pressed(true);
        Settle();
        EXPECT_FALSE(sel->pressed);
        // A yaw of k times the angle cancels slot k's own angle and so brings it to +x: 180
        // degrees for four models, 102 for seven.
        EXPECT_NEAR(sel->entity()->eulerAngles().y, 2 * c.angle, 0.05f);
        EXPECT_LT(glm::length(Model(2)->position() - ih::Vec3(3, 0, 0)), 0.01f)
            << c.models << " models";
        EXPECT_EQ(Label("TextItemSelected"), "Model 2");
        EXPECT_EQ(Label("ItemData"), "about 2");
    }
}

TEST_F(Carousel, StepsWrapAtBothEndsByArrowsAndKeysAndTheBikeChoiceFollows) {
    Start({.models = 4, .bike = true});
    // The index is static and outlives the fixture, so it is set here rather than left to whatever
    // an earlier test stored.
    PlayerStateManager::Selected_Bike_Index = 0;
    struct Step {
        const char* how;
        int index;
    };
    const std::vector<Step> steps = {
        {"previous", 3},  {"next", 0},      {"RightArrow", 1}, {"UpArrow", 2},
        {"DownArrow", 1}, {"LeftArrow", 0}, {"LeftArrow", 3},  {"next", 0},
    };
    for (const Step& s : steps) {
        const size_t mark = game->Mark();
        const std::string how = s.how;
        if (how == "previous" || how == "next") {
            sel->Pressed(how == "next");
        } else {
            input->SetKey(s.how, true);
            game->Frame();
            input->SetKey(s.how, false);
            game->Frame();
        }
        // No settling comes first: the index changes with the step, not at the end of the turn.
        EXPECT_EQ(sel->IndexSelected, s.index) << s.how;
        EXPECT_EQ(PlayerStateManager::Selected_Bike_Index, s.index) << s.how;
        EXPECT_EQ(game->Sounds("SoundManager/Effects", mark).size(), 0u)
            << "no sound player in this scene";
    }
    // No frame runs between these two calls, and both must still count.
    sel->Pressed(true);
    sel->Pressed(true);
    EXPECT_EQ(PlayerStateManager::Selected_Bike_Index, 2) << "stepping twice from 0";
}

TEST_F(Carousel, ATapSelectsAModelASecondTapRunsItsActionAndEmptySpaceSteps) {
    Start({.models = 4});
    Settle();
    // Model 1 stands at +z, right of the middle as the camera sees it.
    const ih::Vec2 one = ScreenOf(Model(1)->position());
    Tap(one);
    EXPECT_EQ(sel->IndexSelected, 1);
    EXPECT_EQ(Model(1)->GetComponent<VelkItem>()->materialSelected, -1)
        << "a first tap only selects";
    // Selecting turns model 1 from +z to the front, so the turn has to finish and the screen point
    // be computed again for the second tap.
    Settle();
    Tap(ScreenOf(Model(1)->position()));
    EXPECT_EQ(sel->IndexSelected, 1);
    EXPECT_EQ(Model(1)->GetComponent<VelkItem>()->materialSelected, 0);
    EXPECT_EQ(Model(1)->GetComponent<ih::Renderer>()->material(),
              game->lib->FindAsset<ih::Material>("skinA"));
    // Empty sky: left of the middle steps back, right of it forward.
    Tap({400, 700});
    EXPECT_EQ(sel->IndexSelected, 0);
    Tap({1000, 700});
    EXPECT_EQ(sel->IndexSelected, 1);
    // A press on an on-screen control is that control's, not a tap on the carousel.
    Tap({50, 50});
    // (50, 50) is inside Arrow and left of the middle; had the carousel taken the tap, the index
    // would have gone back to 0.
    EXPECT_EQ(sel->IndexSelected, 1);
}

TEST_F(Carousel, ADragTurnsTheCircleAcrossSeveralModelsAndSnapsToTheNearest) {
    Start({.models = 8});
    Settle();
    // rot = dx * fixed step * DragSpeed: 450 px left turns 90 degrees, two models of 45.
    Drag({900, 300}, {450, 300});
    EXPECT_EQ(sel->IndexSelected, 2);
    Settle();
    EXPECT_NEAR(sel->entity()->eulerAngles().y, 90, 0.05f);
    // By touch the same way back, a little short: the nearest model is picked.
    std::vector<ih::Touch> t = {{0, {450, 300}, ih::Touch::Phase::Began}};
    input->SetTouches(t);
    game->Frame();
    // The moves are 100, 100 and 130 px, 330 in all; at 0.2 degrees per px that is the 66 degrees
    // turned back.
    for (float x : {550.f, 650.f, 780.f}) {
        input->SetTouches({{0, {x, 300}, ih::Touch::Phase::Moved}});
        game->Frame();
    }
    input->SetTouches({{0, {780, 300}, ih::Touch::Phase::Ended}});
    game->Frame();
    input->SetTouches({});
    game->Frame();
    // The border between models 0 and 1 is at 22.5 degrees, so 24 is just on model 1's side;
    // rounding down would give 0.
    EXPECT_EQ(sel->IndexSelected, 1);  // 90 - 66 = 24 degrees: model 1 of 45
}

TEST_F(Carousel, ALinearCarouselDraggedPastItsLastModelStaysThereWithItSelected) {
    Start({.models = 4, .type = "Linear"});
    Settle();
    EXPECT_EQ(sel->distance, 1.5f);
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(glm::length(Model(k)->localPosition() - ih::Vec3(0, 0, 1.5f * k)), 1e-4f);
    // The strip moves backwards to bring later models to the origin: model 3 sits at 3 * 1.5 =
    // 4.5, so the strip stops at -4.5.
    const float limit = -(1.5f * 3);
    Drag({1200, 300}, {0, 300});  // far more than the strip is long
    EXPECT_EQ(sel->IndexSelected, 3);
    // Checked before Settle, so the strip is already held at the limit on release. Unlimited, 1200
    // px at 0.02 units per px would have moved it 24 units.
    EXPECT_LT(glm::length(sel->entity()->position() - ih::Vec3(0, 0, limit)), 1e-4f);
    Settle();
    EXPECT_LT(glm::length(Model(3)->position()), 1e-3f) << "the last model at the origin";
    // Back past the first.
    Drag({0, 300}, {1200, 300});
    EXPECT_EQ(sel->IndexSelected, 0);
    // A short drag: the nearest model along the line.
    Drag({700, 300}, {520, 300});  // 180 px * 10 * 0.002 = 3.6 units: model 2 of 1.5
    // 3.6 / 1.5 is 2.4, which rounds to model 2.
    EXPECT_EQ(sel->IndexSelected, 2);
}

TEST_F(Carousel, MissingLabelsAreReportedAndStepsStillWork) {
    Start({.models = 3, .labels = false});
    EXPECT_TRUE(game->Logged("TextGUI not found"));
    sel->Pressed(false);
    // Stepping back from 0 wraps to the last of three, with no label to write to.
    EXPECT_EQ(sel->IndexSelected, 2);
}

TEST_F(Carousel, SkinsStepUpAndDownAndAModelWithoutRendererSaysSo) {
    Start({.models = 2});
    VelkItem* item = Model(0)->GetComponent<VelkItem>();
    struct Step {
        bool up;
        int32_t want;
    };
    // From -1 upwards, the fourth step passes the end of the three skins and returns to 0; the
    // first step down passes the start and returns to 2.
    for (const Step s : {Step{true, 0}, Step{true, 1}, Step{true, 2}, Step{true, 0}, Step{false, 2},
                         Step{false, 1}}) {
        item->SetNewMaterial(s.up);
        EXPECT_EQ(item->materialSelected, s.want);
        EXPECT_EQ(item->ItemMesh()->material(), item->Materials[size_t(s.want)].get());
    }
    ih::Entity* bare = game->w().CreateEntity("Bare");
    VelkItem* plain = bare->AddComponent<VelkItem>();
    // The skins are handed over so that the list is not empty and the absent Renderer is what
    // stops the change.
    plain->Materials = item->Materials;
    plain->SetNewMaterial(true);
    EXPECT_TRUE(game->Logged("No Renderer Found"));
    // With an empty Materials list there is no index to step to, so it stays at -1.
    VelkItem* none = game->w().CreateEntity("NoSkins")->AddComponent<VelkItem>();
    none->SetNewMaterial(true);
    EXPECT_EQ(none->materialSelected, -1);
}

TEST_F(Carousel, SelectingShowsACopyOnTheMainScreenAndGoingBackRemovesIt) {
    Start({.models = 3, .onclick = "SelectSelected"});
    Settle();
    // A tap runs the action only on the model already selected, so the test steps to model 1 and
    // waits for the turn before tapping it.
    sel->Pressed(true);
    Settle();
    Tap(ScreenOf(Model(1)->position()));  // the selected model: its action selects it
    auto* display = game->Get<VelkSelectorGameManager>("Display");
    ASSERT_TRUE(display->ItemSelected);
    EXPECT_EQ(display->ItemSelected->name(), "Model1");
    EXPECT_LT(glm::length(display->ItemSelected->position() - ih::Vec3(0, 0, -20)), 1e-3f);
    EXPECT_FALSE(game->Find("SelectorMenu"));
    EXPECT_FALSE(sel->entity()->activeSelf());
    sel->backToSelection();
    game->Frame();
    EXPECT_TRUE(sel->entity()->activeSelf());
    EXPECT_TRUE(game->Find("SelectorMenu"));
    EXPECT_TRUE(display->entity()->children().empty());
}

}  // namespace
}  // namespace shelltest

// Waypoints and proximity triggers: the marker hidden in play, the nearest live entry, the
// 2 s proximity switch on the player's car and robot forms, the guidance arrow, and the
// designer's marker cubes written as a route template.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "enemies/humanoid_ai.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "fixtures/guard_world.h"
#include "fixtures/log_capture.h"
#include "missions/arrow_script.h"
#include "missions/creating_way_point_system.h"
#include "missions/vicinity_trigger.h"
#include "missions/vorl_way_point_container_list.h"
#include "missions/way_points_list.h"

namespace guardtest {
namespace {

using namespace ironhawk;

// Ground, a robot and a car form (both parked, both followed), a registry, a proximity
// trigger of each kind at the origin with one child each, an arrow with one child.
const char* kScene = R"({"entities": [
  {"name": "Nav", "components": [{"type": "NavMeshSettings", "agentRadius": 0.4}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80], "walkable": true}]},
  {"name": "Players", "components": [{"type": "PlayerManager", "robot": "robot", "car": "car"}]},
  {"id": "robot", "name": "Robot", "tag": "Player", "active": false, "position": [0, 0, -300]},
  {"id": "car", "name": "Car", "tag": "Player", "active": false, "position": [0, 0, -300]},
  {"name": "Registry", "components": [{"type": "VorlWayPointContainerList"}]},
  {"name": "Near", "components": [{"type": "TurnOnInVicinity"}], "children": [{"name": "Thing"}]},
  {"name": "Far", "components": [{"type": "ArrowsVicinityCheck"}], "children": [{"name": "Arrow"}]},
  {"name": "Guide", "position": [0, 2, 0], "components": [{"type": "ArrowScript"}], "children": [{"name": "Obj"}]},
  {"name": "Marker", "components": [{"type": "Renderer"}, {"type": "Waypoint"}]}
]})";

// Fixture that loads the same scene for each test. Both player forms are parked 300 m away, beyond
// the 50 m and 150 m ranges, so the triggers stay off until a test moves a form.
class Waypoints : public GuardWorld {
protected:
    // The base fixture is set up first, since Load works on what it prepares.
    void SetUp() override {
        GuardWorld::SetUp();
        Load(kScene);
    }
    // Goes through Any because the tests ask for children that are switched off much of the time.
    ih::Entity* Child(const std::string& path) { return Any(path); }
};

TEST_F(Waypoints, AMarkerHidesItsMeshInPlay) {
    EXPECT_FALSE(Any("Marker")->GetComponent<ih::Renderer>()->enabled());
}

TEST_F(Waypoints, ProximityTriggersSwitchTheirChildEveryTwoSecondsOnEitherForm) {
    // One row holds where the two forms stand and what each trigger's child should then be. One
    // form in range is enough, and the range excludes its own limit: 49.9 switches on, 50 does
    // not.
    struct Case {
        const char* what;
        ih::Vec3 robot, car;
        bool nearOn, farOn;  // TurnOnInVicinity (50), ArrowsVicinityCheck (150)
    };
    // The rows run in order in one world, so each starts from the state the row before left. The
    // near child goes on, off, on, off, off, which covers switching in both directions.
    const Case cases[] = {
        {"car form parked at 49.9, robot far", {0, 0, -300}, {49.9f, 0, 0}, true, true},
        {"car form at exactly 50", {0, 0, -300}, {50, 0, 0}, false, true},
        {"robot at 10, car far", {0, 0, 10}, {0, 0, -300}, true, true},
        {"robot at 149.9", {0, 0, 149.9f}, {0, 0, -300}, false, true},
        {"both at 150", {150, 0, 0}, {0, 0, 150}, false, false},
    };
    ih::Entity* robot = Any("Robot");
    ih::Entity* car = Any("Car");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        robot->SetPosition(c.robot);
        car->SetPosition(c.car);
        // Two seconds is one full interval, so one check falls into each row and sees the new
        // positions.
        Run(2.0);  // the next check
        EXPECT_EQ(Child("Near/Thing")->activeSelf(), c.nearOn);
        EXPECT_EQ(Child("Far/Arrow")->activeSelf(), c.farOn);
    }
    // The switch waits for the next check: a form arriving between checks counts 2 s later.
    robot->SetPosition({0, 0, 5});
    // The last row left both children off and ended on a check. One second later the next check is
    // still to come, so the robot at 5 m is not noticed yet.
    Run(1.0);
    EXPECT_FALSE(Child("Near/Thing")->activeSelf());
    Run(1.0);
    EXPECT_TRUE(Child("Near/Thing")->activeSelf());
}

// Counts the switched-on steps of its object.
class EnableCounter : public ih::Component {
    // Gives the class the engine's type information, which the registration in the test below
    // uses.
    IH_OBJECT(EnableCounter, ih::Component)
public:
    // Empty because the counter has no settings to be read from scene data.
    static void Describe(ih::TypeBuilder<EnableCounter>&) {}
    int enables = 0;
    // Runs again if the object is switched off and on, so a trigger that re-enables its child at
    // each check would drive the number up.
    void OnEnable() override { ++enables; }
};

TEST_F(Waypoints, AnObjectStayingInRangeIsNotRestartedByEachCheck) {
    // The type is registered before the first component of it is added.
    ih::Types().Add<EnableCounter>();
    auto* counter = Child("Near/Thing")->AddComponent<EnableCounter>();
    Any("Robot")->SetPosition({0, 0, 5});
    Run(2.0);
    // The value after the first check serves as the baseline, so the test does not depend on how
    // many enables came before it.
    const int once = counter->enables;
    EXPECT_TRUE(Child("Near/Thing")->activeSelf());
    // At one check every 2 s, 10 s holds five checks with the robot in range throughout.
    Run(10.0);
    EXPECT_EQ(counter->enables, once) << "five more checks in range, no off-and-on";
}

TEST_F(Waypoints, ATriggerWithNothingToFollowKeepsItsChildOff) {
    auto* near = Any("Near")->GetComponent<TurnOnInVicinity>();
    near->toFollow.clear();
    // Two intervals, so the trigger has run its check with the empty list and not merely been
    // idle.
    Run(4.0);
    EXPECT_FALSE(Child("Near/Thing")->activeSelf());
}

TEST_F(Waypoints, TheClosestEntryIsTheFirstOfTheNearestAndGoneEntriesAreDropped) {
    VorlWayPointContainerList* reg = VorlWayPointContainerList::Instance();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->entity()->name(), "Registry");
    ih::Entity* from = Marker("From", {0, 0, 0});
    // The distances from the origin are 5, 3 and 3. B and C tie, and B wins because it comes first
    // in the list.
    std::vector<ih::Ref<ih::Entity>> list = {Marker("A", {5, 0, 0}), Marker("B", {0, 0, 3}), Marker("C", {-3, 0, 0})};
    EXPECT_EQ(reg->GetClosestEnemy(list, *from)->name(), "B");
    for (auto& e : list) world->Destroy(e.get());
    // Adds an entry that was null from the start to the three destroyed ones; both kinds must be
    // dropped.
    list.push_back(nullptr);
    // The destroyed entities are gone for their references once a frame has passed.
    Frame();
    EXPECT_EQ(reg->GetClosestEnemy(list, *from), nullptr);
    // The search changes the caller's list: dead entries are erased from it, not just skipped.
    EXPECT_TRUE(list.empty());
}

TEST_F(Waypoints, TheArrowPointsAtALiveSoldierAndHidesWithoutOne) {
    ih::Entity* obj = Child("Guide/Obj");
    Frame();
    EXPECT_FALSE(obj->activeSelf()) << "no soldier: hidden";
    // Bare soldiers: the arrow needs only the component; they log what else they lack.
    fixtures::ExpectedErrors expected{"no animation state machine component", "navigation agent component not found"};
    // At the arrow's own height of 2, so the expected direction is exactly along x with no tilt.
    // The other soldier is just as far off along z, so distance does not decide between them.
    ih::Entity* first = Marker("First", {10, 2, 0});
    first->AddComponent<HumanoidAi>();
    ih::Entity* second = Marker("Second", {0, 2, 10});
    second->AddComponent<HumanoidAi>();
    Frame();
    ih::Entity* arrow = Any("Guide");
    EXPECT_TRUE(obj->activeSelf());
    // The dot product of two unit vectors is 1 when they point the same way.
    EXPECT_NEAR(glm::dot(arrow->forward(), ih::Vec3(1, 0, 0)), 1, 1e-3) << "at the first found";
    first->SetActive(false);
    // Losing the target and finding another take separate frames: this one hides the arrow, and
    // the next one picks the second soldier.
    Frame();
    EXPECT_FALSE(obj->activeSelf()) << "the frame its soldier goes";
    Frame();
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_NEAR(glm::dot(arrow->forward(), ih::Vec3(0, 0, 1)), 1, 1e-3) << "then at the other";
    second->SetActive(false);
    Frame();
    // The second frame gives the arrow its chance to find a new target; with both soldiers off it
    // has to stay hidden.
    Frame();
    EXPECT_FALSE(obj->activeSelf());
}

TEST_F(Waypoints, DroppedMarkersAreWrittenAsARouteThatLoadsBack) {
    ih::Input* in = world->AddSystem<ih::Input>();
    ih::Entity* tool = world->CreateEntity("Tool");
    auto* t = tool->AddComponent<CreatingWayPointSystem>();
    // Tried before a camera exists. It must return null and log nothing, which the count of two
    // "Here" lines further down depends on.
    EXPECT_EQ(t->DropAt({640, 360}), nullptr) << "no main camera";

    ih::Entity* cam = world->CreateEntity("Cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<ih::Camera>();
    // The ground box is 1 m thick and centred at y = -0.5, so its top is at y = 0. A ray straight
    // down from (3, 20, 4) therefore lands on (3, 0, 4).
    cam->SetPositionAndRotation({3, 20, 4}, ih::EulerToQuat({90, 0, 0}));  // looking straight down
    Frame();
    t->CreateWayPoints();
    EXPECT_TRUE(t->points().empty()) << "nothing while the button is up";
    in->SetPointer({640, 360});
    in->SetPointerButton(0, true);
    // The press has to be sampled by a frame before CreateWayPoints can see the button as down.
    Frame();
    t->CreateWayPoints();
    ASSERT_EQ(t->points().size(), 1u);
    EXPECT_NEAR(glm::distance(t->points()[0], ih::Vec3(3, 0, 4)), 0, 1e-2) << "under the screen's centre";
    // Drops a second marker at a given screen point, without going through the pointer.
    ih::Entity* cube = t->DropAt({900, 360});
    ASSERT_NE(cube, nullptr);
    EXPECT_GT(cube->position().x, 3.5f) << "right of the centre";
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Here"}}).size(), 2u) << "once per drop with a camera";

    std::vector<std::string> errors;
    // The written route is loaded as an ordinary template, so the test covers both that the text
    // is valid and that it can be used.
    AddTemplate("Route", t->RouteJson("Route"), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ih::Entity* route = world->Instantiate(*lib->FindTemplate("Route"));
    Frame();
    auto* list = route->GetComponent<WayPointsList>();
    ASSERT_EQ(list->waypoints.size(), 2u);
    // Index 1 is the second cube dropped: the route keeps the order of the drops as well as their
    // positions.
    EXPECT_NEAR(glm::distance(list->waypoints[1]->position(), cube->position()), 0, 0.01f);
    EXPECT_FALSE(list->waypoints[0]->GetComponent<ih::Renderer>()->enabled()) << "markers hide in play";
}

}  // namespace
}  // namespace guardtest

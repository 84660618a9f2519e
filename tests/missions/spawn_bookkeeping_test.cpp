// The target registry with its leftovers list, spawn positions released by their targets, and
// the props scattered over the city.
#include <gtest/gtest.h>

#include "enemies/object_manager.h"
#include "engine/kits/car_ai.h"
#include "fixtures/guard_world.h"
#include "missions/alive_city_manager.h"
#include "missions/enemy_container.h"
#include "missions/spawn_point_info.h"

namespace guardtest {
namespace {

using ironhawk::EnemyContainer;
using ironhawk::ObjectManager;
using ironhawk::SpawnPointInfo;

// Covers the bookkeeping between targets, the positions they stand on and the container that hands
// them out. The container supplies a target by kind, a position remembers who occupies it, and the
// target's ObjectManager runs the callbacks it was given when the target goes off, which frees the
// position. Finished targets wait in the container's leftovers list until DestroyAll clears it.
// The last test replays the world's random generator to predict where city props land.
class Bookkeeping : public GuardWorld {
protected:
    Bookkeeping() {
        // The soldier alone carries an ObjectManager, which the release test needs; the other
        // templates matter only by name.
        templates = {{"Soldier", SimpleTemplate("Soldier", R"({"type": "ObjectManager"})")},
                     {"Civilian", SimpleTemplate("Civilian", "")},
                     {"ReachPoint", SimpleTemplate("ReachPoint", "")},
                     {"Barrel", SimpleTemplate("Barrel", "")},
                     {"Crate", SimpleTemplate("Crate", "")},
                     {"Cone", SimpleTemplate("Cone", "")}};
    }
    EnemyContainer* container() const { return EnemyContainer::enemyContainer.get(); }
};

// The car is listed in aiCars before its own entity appears, so ids may refer forward. The second
// container is there to show that it does not replace the first.
const char* kContainer = R"(,
    {"name": "Targets", "components": [{"type": "EnemyContainer", "enemies": ["Soldier"], "civilians": ["Civilian"],
        "chasePoint": ["ReachPoint"], "aiCars": ["car"], "Thaa": "Barrel", "tempPos": [2, 0, 2]}]},
    {"name": "Second", "components": [{"type": "EnemyContainer"}]},
    {"id": "car", "name": "Car", "components": [{"type": "AiCarController"}]})";

TEST_F(Bookkeeping, SpawnEnemyCopiesATemplateOfTheKindSwitchedOffAndLendsTheCarsThemselves) {
    Load(BaseScene(kContainer));
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->entity()->name(), "Targets") << "the first container registers";
    struct Case {
        const char* type;
        const char* name;
    };
    // Each template list has a single entry, so the random pick is certain and the name tells
    // which list was used. An unknown kind falls back to the civilians.
    for (Case c : {Case{"Enemies", "Soldier"}, Case{"MissionReach", "ReachPoint"}, Case{"MissionCapture", "Civilian"},
                   Case{"anything else", "Civilian"}}) {
        ih::Entity* e = container()->SpawnEnemy(c.type);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->name(), c.name) << c.type;
        EXPECT_FALSE(e->activeSelf()) << c.type;
    }
    // The car comes back as the scene's own object, not a copy, so the pointers must be equal.
    EXPECT_EQ(container()->SpawnEnemy("Chase"), Find("Car"));
    EXPECT_EQ(container()->SelectPlayer("Chase"), Find("Car"));
    // With one car in the list the index drawn can only be 0.
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Random 0"}}).size(), 2u);
    container()->Fun();
    Frame();
    ih::Entity* fun = Find("Barrel");
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(fun->position(), ih::Vec3(2, 0, 2));
}

TEST_F(Bookkeeping, DestroyAllDestroysTheLeftoversButSparesTheAiCar) {
    Load(BaseScene(kContainer));
    const ih::Ref<ih::Entity> a = container()->SpawnEnemy("Enemies"), b = container()->SpawnEnemy("Enemies");
    ih::Entity* car = container()->SpawnEnemy("Chase");
    // The car sits between the two soldiers, so skipping it must not keep the loop from reaching
    // the one behind it.
    container()->garbageCollector = {a, ih::Ref<ih::Entity>(car), b};
    container()->DestroyAll();
    Frame();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(Find("Car"), car);
    // The car is spared but still leaves the list, so a later DestroyAll does not meet it again.
    EXPECT_TRUE(container()->garbageCollector.empty());
}

// Release hangs on the target being switched off. The callbacks must run once and then be dropped,
// or a reused target would free a position that may by then belong to another.
TEST_F(Bookkeeping, ATargetSwitchedOffTwiceReleasesItsPositionOnce) {
    Load(BaseScene(R"(, {"name": "Point", "components": [{"type": "SpawnPointInfo"}]})"));
    auto* point = Find("Point")->GetComponent<SpawnPointInfo>();
    ih::Entity* target = world->Instantiate(*lib->FindTemplate("Soldier"));
    ih::Entity* other = world->Instantiate(*lib->FindTemplate("Soldier"));
    int releases = 0;
    point->Spawned(target);
    // The position is taken, so this call changes nothing until the first target has released it.
    point->Spawned(other);
    EXPECT_EQ(point->spawned.get(), target) << "a position keeps its first target";
    auto* om = target->GetComponent<ObjectManager>();
    om->TakeDel(ih::Callback<>::Bind(point, &SpawnPointInfo::DoneCondition));
    // A second callback on the same target shows that several can be held, and it counts how often
    // they run.
    om->TakeDel(ih::Callback<>::Lambda(nullptr, [&] { ++releases; }));

    target->SetActive(false);
    EXPECT_FALSE(point->hasValue);
    EXPECT_FALSE(point->spawned);
    EXPECT_EQ(releases, 1);
    target->SetActive(true);
    target->SetActive(false);
    EXPECT_EQ(releases, 1) << "the callbacks are forgotten once run";

    // Destroying a target that is still on switches it off too.
    point->Spawned(other);
    other->GetComponent<ObjectManager>()->TakeDel(ih::Callback<>::Bind(point, &SpawnPointInfo::DoneCondition));
    world->Destroy(other);
    Frame();
    EXPECT_FALSE(point->hasValue);
}

// Nine points stand 3 units apart along X, so a prop's x value tells which point it belongs to. A
// draw of 0 gives a barrel, 1 a crate, and 2 leaves the point empty although a third template is
// listed.
TEST_F(Bookkeeping, BarrelsGoTenUnitsRightOfTheirPointOnlyForTheFirstTwoTemplates) {
    std::string points;
    for (int i = 0; i < 9; ++i)
        points += std::string(i ? ", " : "") + R"({"id": "pt)" + std::to_string(i) + R"(", "name": "Pt", "position": [)" +
                  std::to_string(i * 3) + R"(, 0, 0], "rotation": [0, 90, 0]})";
    std::string ids;
    for (int i = 0; i < 9; ++i) ids += std::string(i ? ", " : "") + "\"pt" + std::to_string(i) + "\"";
    Load(BaseScene(", " + points + R"(, {"name": "City", "components": [{"type": "AliveCityManager",
        "prefabsToSpawn": ["Barrel", "Crate", "Cone"], "pointsToTransformAt": [)" + ids + "]}]}"));
    // The world's generator, replayed: one draw in [0, 3) per point, in order.
    ih::Random replay(seed);
    std::vector<std::string> expected;
    for (int i = 0; i < 9; ++i) {
        const int32_t r = replay.Range(0, 3);
        if (r < 2) expected.push_back(std::string(r == 0 ? "Barrel" : "Crate") + "@" + std::to_string(i * 3));
    }
    std::vector<std::string> placed;
    for (ih::Entity* e : world->entities())
        if (e->IsAlive() && (e->name() == "Barrel" || e->name() == "Crate" || e->name() == "Cone")) {
            // The point faces +X, so its right is -Z: 10 units along it.
            EXPECT_NEAR(e->position().z, -10.0f, 1e-4f);
            // Rounding removes the small float error left by the rotation, so the text can be
            // compared exactly: a crate at the third point reads Crate@6.
            placed.push_back(e->name() + "@" + std::to_string(int(std::lround(e->position().x))));
        }
    // Compares order as well as content, so the props must be created point by point.
    EXPECT_EQ(placed, expected);
    // Guards the test itself: with a seed that never drew a 2, the empty case would go untested.
    EXPECT_LT(expected.size(), 9u) << "this seed leaves some points empty";
}

}  // namespace
}  // namespace guardtest

// The minimap kit: the map follows its target and places the player and the item markers
// that are switched on.
#include <gtest/gtest.h>

#include "engine/kits/minimap_map.h"
#include "engine/kits/minimap_marker.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

class Minimap : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        Load(R"({"entities": [
            {"name": "Robot", "id": "robot", "position": [10, 0, 5], "children": [
                {"name": "Marker", "id": "marker"}]},
            {"name": "Eagle", "id": "eagle", "position": [-20, 40, 0], "rotation": [0, 90, 0]},
            {"name": "MapCam", "components": [
                {"type": "MinimapMap", "target": "robot", "playerMarker": "marker", "height": 50, "range": 20}]},
            {"name": "Enemy", "position": [10, 0, 15], "components": [{"type": "MinimapMarker"}]},
            {"name": "Far", "position": [10, 0, 100], "components": [{"type": "MinimapMarker"}]}]})");
        map = Get<MinimapMap>("MapCam");
        cam = Find("MapCam");
    }
    MinimapMap* map = nullptr;
    Entity* cam = nullptr;
};

TEST_F(Minimap, TheMapFollowsItsTargetAndItsHeading) {
    Frames(1);
    EXPECT_EQ(cam->position(), Vec3(10, 50, 5));
    EXPECT_NEAR(glm::dot(cam->forward(), Vec3(0, -1, 0)), 1, 1e-5f) << "looking straight down";
    Find("Robot")->SetPosition({0, 0, -30});
    Frames(1);
    EXPECT_EQ(cam->position(), Vec3(0, 50, -30));

    map->SetTarget(Find("Eagle"));  // the form in play changed
    Frames(1);
    EXPECT_NEAR(glm::distance(cam->position(), Vec3(-20, 90, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(cam->up(), Vec3(1, 0, 0)), 1, 1e-5f)
        << "the map's top is the eagle's heading";
    // Ahead of the eagle is the top of the map, to its right the right.
    EXPECT_NEAR(glm::distance(map->MapPoint({-10, 0, 0}), Vec2(0, 0.5f)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(map->MapPoint({-20, 0, -10}), Vec2(0.5f, 0)), 0, 1e-5f);

    world.Destroy(Find("Eagle"));
    Frames(1);
    EXPECT_FALSE(map->target);
    Frames(1);  // an empty target leaves the map where it is
    EXPECT_NEAR(glm::distance(cam->position(), Vec3(-20, 90, 0)), 0, 1e-4f);
}

TEST_F(Minimap, ItemMarkersShowWhileSwitchedOn) {
    Frames(1);
    std::vector<MapBlip> blips;
    map->Collect(blips);
    ASSERT_EQ(blips.size(), 3u);
    EXPECT_TRUE(blips[0].player);
    EXPECT_EQ(blips[0].point, Vec2(0, 0));
    EXPECT_EQ(blips[1].entity, Find("Enemy"));
    EXPECT_NEAR(glm::distance(blips[1].point, Vec2(0, 0.5f)), 0, 1e-5f);
    EXPECT_TRUE(blips[1].inside);
    EXPECT_FALSE(blips[2].inside) << "100 m away on a 20 m map";

    auto* enemy = Get<MinimapMarker>("Enemy");
    enemy->Hide();
    map->Collect(blips);
    EXPECT_EQ(blips.size(), 2u);
    enemy->Show();
    Find("Far")->SetActive(false);  // pooled away
    map->Collect(blips);
    ASSERT_EQ(blips.size(), 2u);
    EXPECT_EQ(blips[1].marker, enemy);
}

}  // namespace
}  // namespace kittest

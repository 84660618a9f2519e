#pragma once
// What the window draws over the world besides the scene's own panels: a bar over the head of
// every living enemy in front of the camera, the robot's health bar while it is the player, and
// the minimap from above (the large static boxes of the level as footprints, each marker as a
// dot in its colour, the player as an arrow). The game's values are only read.
#include <vector>

#include "engine/core/math.h"
#include "engine/kits/minimap_map.h"

struct ImDrawList;

namespace ih {

class Camera;
class World;

struct HealthBar {
    Vec3 top{0};          // world point above the head
    float fraction = 1;   // 0..1
};

// Living enemies' health, read from the game's health holders; `out` is cleared first.
void CollectEnemyHealth(World& w, std::vector<HealthBar>& out);

struct HudFrame {
    Vec2 screen{1280, 720};    // pixels
    float pixelsPerPoint = 1;
    const Camera* camera = nullptr;
};

class PlayHud {
public:
    // Returns how many elements were drawn.
    int Draw(World& w, ImDrawList* dl, const HudFrame& f);

    // The minimap's square on screen, in pixels from the top left.
    static constexpr float kMapSize = 200, kMapMargin = 16;

private:
    std::vector<HealthBar> bars_;
    std::vector<MapBlip> blips_;
};

}  // namespace ih

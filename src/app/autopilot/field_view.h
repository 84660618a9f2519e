#pragma once
// What the player sees of the world in one frame: the form in play and its pose, its health
// bar, the camera, every marker the minimap shows and every target whose model is on screen
// through the `MainCamera` camera, and the objective panel's text. Read only: nothing here
// changes the world. Ids are stable for one object, so tactics can stick to one target.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ih {

class World;
class Input;

enum class PlayerForm { None, Robot, Eagle, Motorbike, FlyingBike, HoverEagle };

// What a thing looks like to the player (its model), not what it does inside.
enum class ThingKind {
    Marker,      // a minimap dot only
    Soldier,     // guards, riflemen, gunmen
    Civilian,
    ReachPoint,  // a glowing checkpoint
    Car,         // dealer cars, city cars
    Truck,       // the convoy's armed trucks
    Ship,
    Gun,         // shore guns, deck guns
    Mech,
    AntiAir,
    Prop,        // destructible props
};

struct SeenThing {
    Vec3 position{0};        // the middle of its model
    Vec3 extents{0.4f, 1, 0.4f};  // half its model's size
    Vec2 screen{0};          // pixels, origin bottom left (valid when onScreen)
    bool onScreen = false;   // in front of the camera and inside the picture
    bool onMinimap = false;  // a visible marker inside the minimap's square
    std::string icon;        // the marker's icon ("" without one)
    Color color{1, 1, 1, 1};
    float distance = 0;      // from the player form
    float health01 = 1;      // the health bar over it (1 without one)
    ThingKind kind = ThingKind::Marker;
    bool hostile = false;    // an enemy the player fights (not civilians, checkpoints)
    bool objective = false;  // what the level is about (a marked enemy, a witness, a dealer car)
    uint64_t id = 0;
};

struct FieldView {
    PlayerForm form = PlayerForm::None;
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    float yawDegrees = 0;  // 0..360, 0 along +Z, 90 along +X
    float health01 = 0;
    Vec3 cameraPosition{0};
    Vec3 cameraForward{0, 0, 1};
    Quat cameraRotation{1, 0, 0, 0};
    float cameraFov = 60;  // vertical, degrees
    Vec2 screenSize{1280, 720};
    std::vector<SeenThing> things;  // minimap markers and on-screen targets, nearest first
    std::string objectiveTitle;     // the objective panel's heading while it shows ("" otherwise)
    std::string objective;          // its line under the heading
    std::string clock;              // the mission clock's text while it shows
    float gameTime = 0;

    const SeenThing* Find(uint64_t id) const;
    // Where a world point falls on the screen, when it is in front of the camera and inside
    // the picture.
    std::optional<Vec2> Project(const Vec3& world) const;
    // The nearest thing of a kind (any kind when nullopt), hostile only when asked.
    const SeenThing* Nearest(std::optional<ThingKind> kind, bool hostileOnly = false) const;
};

// Fills `out` (reusing its storage) from what the window would draw this frame.
void LookAtField(World& w, const Input& in, FieldView& out);

// The way over the scene's navigation mesh: path corners from `from` to `to` (the nearest
// reachable point when `to` can't be reached). False without a mesh or with an end off it.
bool FindWay(World& w, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);

// The nearest point of the navigation mesh within `radius` (ground plane) of `near`.
std::optional<Vec3> GroundPoint(World& w, const Vec3& near, float radius);

// Degrees to turn from `fromYaw` to face `to` from `at`, in -180..180 (positive: right).
float TurnTowards(const Vec3& at, float fromYaw, const Vec3& to);

}  // namespace ih

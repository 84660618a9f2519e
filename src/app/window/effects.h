#pragma once
// What the window draws for shots that leave no object behind: a gun of the shooter kit casts
// its shot at once, so each shot shows as a tracer streak from the muzzle to where it ended,
// a muzzle flash (when the gun has no flash effect of its own) and sparks where it hit.
// Worked out from the gun's last shot alone; nothing in the world changes.
#include "engine/render/gl_scene.h"

namespace ih {

class ShooterGun;
class World;

// Seconds a shot shows for.
inline constexpr float kShotShows = 0.09f;

// Appends the shapes of every recent shot of an active gun; returns how many.
int AddShotEffects(World& w, ShapeList& out);
// One gun's shot `age` seconds after it went off (tests call it directly).
int AddShot(const ShooterGun& gun, float age, ShapeList& out);

}  // namespace ih

/*
 * Draws the latest shot of a gun as glowing shapes whose look depends on nothing but the shot's
 * age. AddShotEffects walks the live guns that have fired and hands each one's age to AddShot,
 * which places a streak, flash and sparks along the line from muzzle to end point. No state is
 * kept between frames, so a shot stops showing once its age passes kShotShows.
 */
#include "app/window/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_gun.h"
#include "engine/render/particle_shapes.h"

namespace ih {

namespace {

void Glow(ShapeList& out, const Vec3& p, float size, const Color& c) {
    if (size > 0.005f) out.Add(ShapeMeshKind::Sphere, glm::scale(glm::translate(glm::mat4(1), p), Vec3(size)), c, 0, 1);
}

}  // namespace

int AddShot(const ShooterGun& gun, float age, ShapeList& out) {
    // Written as a negated test so that a NaN age is refused along with a negative one.
    if (!(age >= 0) || age > kShotShows || gun.shots() == 0) return 0;
    const size_t before = out.size();
    const Entity* m = gun.muzzle ? gun.muzzle.get() : gun.entity();
    const Vec3 from = m->position(), to = gun.lastPoint();
    const float dist = glm::length(to - from);
    // A shot ending on the muzzle has no direction to normalise, so the muzzle's forward stands in
    // and no division by zero occurs.
    const Vec3 dir = dist > 1e-3f ? (to - from) / dist : m->forward();
    const Vec3 tip = from + dir * 0.35f;
    const float k = age / kShotShows;
    // The bullet's streak runs out from the muzzle and is gone as it arrives.
    const float head = std::min(dist, 0.35f + (dist + 12) * std::min(1.f, (age + 1.f / 60) / kShotShows));
    // The streak is at most 10 long and starts 0.35 ahead of the muzzle. With dist 20 and age 0,
    // head is 0.35 + 32 * 0.185, about 6.3, and tail stays at 0.35.
    const float tail = std::max(0.35f, head - 10);
    if (head > tail + 0.05f) AddStreak(from + dir * tail, from + dir * head, 0.06f, {1, 0.92f, 0.6f, 1}, out);
    if (!gun.muzzleFlash && k < 0.7f) {
        const float f = 1 - k / 0.7f;
        Glow(out, tip, 0.3f * f, {1, 0.95f, 0.7f, 1});
        Glow(out, tip + dir * 0.22f, 0.22f * f, {1, 0.75f, 0.25f, 1});
        Glow(out, tip + dir * 0.4f, 0.14f * f, {1, 0.6f, 0.15f, 1});
    }
    // Sparks wait until the streak's head has reached the end point, then spread and shrink as k
    // nears 1.
    if (gun.lastHit() && head >= dist - 0.01f) {
        const Vec3 back = to - dir * 0.15f;
        for (int i = 0; i < 4; ++i) {
            const float a = float(i) * 1.5708f + 0.4f;
            const Vec3 off(std::cos(a) * 0.18f, std::sin(a) * 0.18f + 0.05f, 0);
            Glow(out, back + off * (0.5f + k), 0.16f * (1 - k), {1, 0.7f + 0.2f * (1 - k), 0.3f, 1});
        }
    }
    return int(out.size() - before);
}

int AddShotEffects(World& w, ShapeList& out) {
    const double now = w.time().time;
    int n = 0;
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components())
            if (auto* gun = dynamic_cast<ShooterGun*>(c.get()); gun && gun->IsAlive() && gun->enabled() && gun->shots() > 0)
                n += AddShot(*gun, float(now - gun->lastShotTime()), out);
    }
    return n;
}

}  // namespace ih

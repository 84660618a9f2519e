// Particle effects by style: a short effect flashes bright in front of its entity and is gone at
// its end; a long one throws fire out that cools to smoke above where it started; a looping one
// smokes; a streak stretches back along the way its entity moves; a trail leaves smoke on its
// path and ends in a blast when its entity goes.
#include "engine/render/particle_shapes.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"

using namespace ih;

namespace {

struct Burst {
    int count = 0;
    Vec3 mean{0};
    Color color{0, 0, 0, 0};
};

Burst Of(const ParticleEffect& fx, float elapsed) {
    ShapeList list;
    AddParticles(fx, elapsed, list);
    Burst b;
    const auto& s = list.byKind[int(ShapeMeshKind::Sphere)];
    b.count = int(list.size());
    for (const auto& p : s) {
        b.mean += Vec3(p.model[3]) / float(s.size());
        b.color.r += p.color.r / float(s.size()), b.color.g += p.color.g / float(s.size()), b.color.b += p.color.b / float(s.size());
    }
    return b;
}

TEST(ParticleShapes, FlashesAndExplosionsByTheirLengthAndAge) {
    RegisterRenderTypes();
    World w;
    Entity* gun = w.CreateEntity("MuzzleFlash");
    gun->SetPosition({0, 1, 0});
    auto* flash = gun->AddComponent<ParticleEffect>();
    flash->duration = 0.4f;
    Entity* boom = w.CreateEntity("Explosion");
    auto* ex = boom->AddComponent<ParticleEffect>();
    ex->duration = 2;

    const Burst f0 = Of(*flash, 0.02f);
    EXPECT_EQ(f0.count, 6);
    EXPECT_GT(f0.mean.z, 0.1f) << "in front of the muzzle";
    EXPECT_GT(f0.color.g, 0.8f);  // bright yellow
    EXPECT_EQ(Of(*flash, 0.5f).count, 0) << "gone once over";

    const Burst hot = Of(*ex, 0.2f), cold = Of(*ex, 1.8f);
    EXPECT_EQ(hot.count, 16);
    EXPECT_GT(hot.color.r, hot.color.b + 0.5f);                     // fire
    EXPECT_LT(std::abs(cold.color.r - cold.color.b), 0.1f);          // smoke
    EXPECT_GT(cold.mean.y, hot.mean.y + 1);                          // rising
    ex->loop = true;
    const Burst smoke = Of(*ex, 4.2f);
    EXPECT_EQ(smoke.count, 8) << "a looping effect smokes, over and over";
    EXPECT_LT(std::abs(smoke.color.r - smoke.color.b), 0.1f);
    EXPECT_GT(smoke.mean.y, 0.3f) << "rising above it";
    ex->loop = false;

    // Only playing effects draw: a stopped one adds nothing.
    w.RunFrame(1.f / 60);
    ShapeList all;
    EXPECT_EQ(CollectParticleShapes(w, all), 6 + 16);
    flash->Stop();
    ex->Stop();
    all.Clear();
    EXPECT_EQ(CollectParticleShapes(w, all), 0);
}

// A glowing capsule's length along its axis, from its matrix and stretch.
float StreakLength(const ShapeInstance& s) { return glm::length(Vec3(s.model[1])) * (1 + 2 * s.stretch); }

TEST(ParticleShapes, AStreakStretchesBackAlongItsMotionAndHidesItsShape) {
    RegisterRenderTypes();
    World w;
    Entity* bullet = w.CreateEntity("Tracer");
    auto* fx = bullet->AddComponent<ParticleEffect>();
    fx->style = ParticleStyle::Streak;
    fx->loop = true;
    auto* r = bullet->AddComponent<Renderer>();
    r->SetColor({1, 0.2f, 0.2f, 1});
    Entity* plain = w.CreateEntity("Plain");
    plain->AddComponent<Renderer>();
    w.RunFrame(1.f / 60);

    ParticleTracks tracks;
    HiddenEntities hidden;
    ShapeList out;
    for (int i = 1; i <= 6; ++i) {  // flying sideways (+X) while it faces +Z: the motion wins
        bullet->SetPosition({float(i), 1, 0});
        w.RunFrame(1.f / 60);
        out.Clear();
        CollectParticleShapes(w, out, &tracks, &hidden);
    }
    ASSERT_EQ(out.byKind[int(ShapeMeshKind::Capsule)].size(), 1u);
    const ShapeInstance& s = out.byKind[int(ShapeMeshKind::Capsule)][0];
    EXPECT_NEAR(StreakLength(s), 3, 0.05f) << "three frames of its motion";
    EXPECT_NEAR(std::abs(glm::normalize(Vec3(s.model[1])).x), 1, 1e-4f);
    EXPECT_NEAR(s.model[3].x, 6 - 1.5f, 0.05f) << "behind its head";
    EXPECT_EQ(s.glow, 1);
    EXPECT_GT(s.color.r, s.color.g + 0.3f) << "in its renderer's colour";
    EXPECT_TRUE(hidden.count(bullet)) << "the streak stands for its box";
    EXPECT_FALSE(hidden.count(plain));

    // Back from a pool and played again far away: no streak across the jump.
    bullet->SetPosition({100, 1, 0});
    fx->Play();
    w.RunFrame(1.f / 60);
    out.Clear();
    CollectParticleShapes(w, out, &tracks, &hidden);
    ASSERT_EQ(out.byKind[int(ShapeMeshKind::Capsule)].size(), 1u);
    EXPECT_LT(StreakLength(out.byKind[int(ShapeMeshKind::Capsule)][0]), 0.2f);
}

TEST(ParticleShapes, ATrailLeavesSmokeOnItsPathAndABlastWhereItEnded) {
    RegisterRenderTypes();
    World w;
    Entity* rocket = w.CreateEntity("Rocket");
    auto* fx = rocket->AddComponent<ParticleEffect>();
    fx->style = ParticleStyle::Trail;
    fx->loop = true;
    rocket->AddComponent<Renderer>();
    ParticleTracks tracks;
    HiddenEntities hidden;
    ShapeList out;
    for (int i = 0; i < 30; ++i) {  // 30 m/s along +Z for half a second
        rocket->SetPosition({0, 5, i * 0.5f});
        w.RunFrame(1.f / 60);
        out.Clear();
        CollectParticleShapes(w, out, &tracks, &hidden);
    }
    const auto& puffs = out.byKind[int(ShapeMeshKind::Sphere)];
    ASSERT_GT(puffs.size(), 10u);
    float minZ = 1e9f, maxZ = -1e9f;
    for (const auto& p : puffs) minZ = std::min(minZ, p.model[3].z), maxZ = std::max(maxZ, p.model[3].z);
    EXPECT_LT(minZ, 1.f) << "back to where it started";
    EXPECT_LE(maxZ, 14.5f + 0.3f) << "none ahead of it";
    EXPECT_FALSE(hidden.count(rocket)) << "the rocket's own shape still draws";

    // Gone (hit something): its smoke stays a while, with a blast where it ended, then fades.
    w.Destroy(rocket);
    w.RunFrame(1.f / 60);
    out.Clear();
    CollectParticleShapes(w, out, &tracks, &hidden);
    int hot = 0;
    for (const auto& p : out.byKind[int(ShapeMeshKind::Sphere)])
        hot += p.glow > 0.5f && glm::length(Vec3(p.model[3]) - Vec3(0, 5, 14.5f)) < 4 ? 1 : 0;
    EXPECT_GT(hot, 8) << "fire at its last place";
    for (int i = 0; i < 70; ++i) w.RunFrame(1.f / 60);
    out.Clear();
    EXPECT_EQ(CollectParticleShapes(w, out, &tracks, &hidden), 0);
    EXPECT_EQ(tracks.size(), 0u);
}

}  // namespace

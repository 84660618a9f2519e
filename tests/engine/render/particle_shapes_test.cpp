// Particle bursts: a short effect flashes bright in front of its entity and is gone at its end;
// a long one throws fire out that cools to smoke above where it started.
#include "engine/render/particle_shapes.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_types.h"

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
    EXPECT_EQ(Of(*ex, 4.2f).count, 16) << "a looping effect starts over";

    // Only playing effects draw: a stopped one adds nothing.
    w.RunFrame(1.f / 60);
    ShapeList all;
    EXPECT_EQ(CollectParticleShapes(w, all), 6 + 16);
    flash->Stop();
    ex->Stop();
    all.Clear();
    EXPECT_EQ(CollectParticleShapes(w, all), 0);
}

}  // namespace

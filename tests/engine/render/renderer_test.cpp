/*
 * Checks how a Renderer's world bounds follow its entity, which colour it draws with, and when a
 * ParticleEffect starts and ends. The bounds test runs once per table row on a parent and child it
 * builds by hand. The other two tests register the render types first, then build entities from
 * JSON text in a World and drive the components they find by entity name. In the material test the
 * assets go into the content library before the scene, since the scene names them by id.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/render/material.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_types.h"

using namespace ih;

namespace {

// The tolerance of 1e-4 absorbs the rounding that turns leave behind: a 90 degree turn worked out
// in floats gives values near 0 and 1, not exactly those.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// One row of the bounds table. `parentScale` goes on the parent, while `euler` (degrees) and
// `scale` go on the child; `size` is the shape's own size before either scale. `extents` holds the
// expected half lengths along the world axes, not along the shape's own axes.
struct BoundsCase {
    const char* name;
    RenderShape shape;
    Vec3 size, euler, scale, parentScale;
    Vec3 extents;
};

class RendererBounds : public ::testing::TestWithParam<BoundsCase> {};

// Only the parent is given a position. The child stays at its parent's origin, so the centre must
// come out at (1, 2, 3) for each row, however the two are scaled or turned.
TEST_P(RendererBounds, FollowTheEntityTransform) {
    const BoundsCase& c = GetParam();
    World world;
    Entity* parent = world.CreateEntity("Parent");
    parent->SetLocalScale(c.parentScale);
    parent->SetPosition({1, 2, 3});
    Entity* e = world.CreateEntity("Shape", parent);
    e->SetLocalEulerAngles(c.euler);
    e->SetLocalScale(c.scale);
    auto* r = e->AddComponent<Renderer>();
    r->shape = c.shape;
    r->size = c.size;
    const Bounds b = r->bounds();
    ExpectNear(b.center, {1, 2, 3});
    ExpectNear(b.extents, c.extents);
    // Extents are half lengths, so the full size is twice as much and the far corner is centre
    // plus extents. For BoxUpright that is (1, 2, 3) + (1, 0.5, 2) = (2, 2.5, 5).
    ExpectNear(b.size(), c.extents * 2.f);
    ExpectNear(b.max(), Vec3(1, 2, 3) + c.extents);
}

// Half width of a 2 by 2 square turned 45 degrees: each half side of 1 adds cos 45 = 0.707 to an
// axis, 1.414 together.
const float kR2 = std::sqrt(2.f);

// Rows differ from BoxUpright by one idea each. A 90 degree yaw swaps the x and z extents, (1,
// 0.5, 2) to (2, 0.5, 1), and a parent scale of 2 doubles that. The sphere is stretched along its
// own x before the yaw, so the length ends up on z. The capsule's height of 2 lies along x after
// the roll. A plane has no thickness, whatever its size says for y. The last argument makes the
// test names, so row names must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, RendererBounds,
                         ::testing::Values(BoundsCase{"BoxUpright",
                                                      RenderShape::Box,
                                                      {2, 1, 4},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {1, 0.5f, 2}},
                                           BoundsCase{"BoxYaw90",
                                                      RenderShape::Box,
                                                      {2, 1, 4},
                                                      {0, 90, 0},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {2, 0.5f, 1}},
                                           BoundsCase{"BoxYaw45",
                                                      RenderShape::Box,
                                                      {2, 1, 2},
                                                      {0, 45, 0},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {kR2, 0.5f, kR2}},
                                           BoundsCase{"BoxScaledParent",
                                                      RenderShape::Box,
                                                      {2, 1, 4},
                                                      {0, 90, 0},
                                                      {1, 1, 1},
                                                      {2, 2, 2},
                                                      {4, 1, 2}},
                                           BoundsCase{"SphereStretchedTurned",
                                                      RenderShape::Sphere,
                                                      {1, 1, 1},
                                                      {0, 90, 0},
                                                      {2, 1, 1},
                                                      {1, 1, 1},
                                                      {0.5f, 0.5f, 1}},
                                           BoundsCase{"CapsuleLaidDown",
                                                      RenderShape::Capsule,
                                                      {1, 2, 1},
                                                      {0, 0, 90},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {1, 0.5f, 0.5f}},
                                           BoundsCase{"PlaneFlat",
                                                      RenderShape::Plane,
                                                      {10, 1, 10},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {5, 0, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Renderer, MaterialsAndColourComeFromContent) {
    RegisterRenderTypes();
    ContentLibrary lib;
    World world;
    std::vector<std::string> errors;
    // The streamed `errors[0]` is evaluated only when the assertion fails, so the empty list of a
    // good load is not indexed.
    ASSERT_TRUE(lib.AddAssets(json::parse(R"({"assets": [
        {"type": "Texture", "id": "brick", "file": "textures/brick.png"},
        {"type": "Material", "id": "wall", "color": "#ff0000", "mainTexture": "brick"},
        {"type": "Material", "id": "glass", "color": [0, 0, 1, 0.5]}]})"),
                              "assets/render.json", errors))
        << errors[0];
    ASSERT_TRUE(InstantiateScene(world, lib,
                                 json::parse(R"({"entities": [{"name": "Wall", "components": [
        {"type": "Renderer", "shape": "Mesh", "mesh": "wall_a", "size": [4, 3, 0.2], "materials": ["wall", "glass"]}]}]})"),
                                 "scene.json", errors))
        << errors[0];
    auto* r = world.Find("Wall")->GetComponent<Renderer>();
    EXPECT_EQ(r->shape, RenderShape::Mesh);
    EXPECT_EQ(r->mesh, "wall_a");
    ASSERT_EQ(r->materials.size(), 2u);
    EXPECT_EQ(r->material(), lib.FindAsset<Material>("wall"));
    // Compares pointers: the material must refer to the very texture the library holds under that
    // id, not to a copy.
    EXPECT_EQ(r->material()->mainTexture.get(), lib.FindAsset<Texture>("brick"));
    // No colour has been set on the renderer yet, so the first of its two materials decides:
    // #ff0000 becomes (1, 0, 0), with alpha 1 because the text gives none.
    EXPECT_EQ(r->DrawColor(), (Color{1, 0, 0, 1}));
    r->SetMaterial(lib.FindAsset<Material>("glass"));
    EXPECT_EQ(r->DrawColor(), (Color{0, 0, 1, 0.5f}));
    EXPECT_EQ(r->materials.size(), 2u) << "SetMaterial replaces the first";
    // A colour set on the renderer wins over the material's, so it draws green while the blue
    // glass is still in the first slot.
    r->SetColor({0, 1, 0, 1});
    EXPECT_EQ(r->DrawColor(), (Color{0, 1, 0, 1}));

    // With no materials there is no first one to ask: the material is null and the colour a
    // default one. SetMaterial then has nothing to replace and has to add an entry.
    auto* bare = world.CreateEntity("Bare")->AddComponent<Renderer>();
    EXPECT_EQ(bare->material(), nullptr);
    EXPECT_EQ(bare->DrawColor(), Color{});
    bare->SetMaterial(lib.FindAsset<Material>("wall"));
    EXPECT_EQ(bare->materials.size(), 1u);
    bare->SetEnabled(false);
    EXPECT_FALSE(bare->visible());
}

TEST(ParticleEffect, StopsAfterItsDurationInGameTime) {
    RegisterRenderTypes();
    ContentLibrary lib;
    World world;
    std::vector<std::string> errors;
    // Burst and Smoke leave out `playOnCreate` and play as soon as the scene exists, before any
    // frame has run; only Spark waits for a call.
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [
        {"name": "Burst", "components": [{"type": "ParticleEffect", "duration": 1}]},
        {"name": "Smoke", "components": [{"type": "ParticleEffect", "duration": 1, "loop": true}]},
        {"name": "Spark", "components": [{"type": "ParticleEffect", "duration": 0.5, "playOnCreate": false}]}]})"),
                                 "scene.json", errors))
        << errors[0];
    auto* burst = world.Find("Burst")->GetComponent<ParticleEffect>();
    auto* smoke = world.Find("Smoke")->GetComponent<ParticleEffect>();
    auto* spark = world.Find("Spark")->GetComponent<ParticleEffect>();
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_FALSE(spark->IsPlaying());
    // At half speed, 60 frames of 1/60 s pass one real second but only 0.5 s of game time. An
    // effect that counted real time would be over here.
    world.SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) world.RunFrame(1 / 60.f);  // 0.5 s of game time
    EXPECT_TRUE(burst->IsPlaying());
    world.SetTimeScale(1);
    // Another 30 frames would land right on 1 s, where rounding decides; the 31st takes game time
    // to about 1.017 s, clearly past the end.
    for (int i = 0; i < 31; ++i) world.RunFrame(1 / 60.f);
    EXPECT_FALSE(burst->IsPlaying()) << "ended after 1 s of game time";
    EXPECT_TRUE(smoke->IsPlaying()) << "a loop runs until stopped";
    world.CallOperation(smoke, "Stop");
    EXPECT_FALSE(smoke->IsPlaying());

    world.CallOperation(spark, "Play");
    EXPECT_TRUE(spark->IsPlaying());
    // A pooled effect: switched off it stops; switched on again it plays from the start.
    world.Find("Burst")->SetActive(false);
    // Play on an inactive entity is not remembered as playing. Switching the entity on is what
    // starts the effect, and from zero, although it had already run to its end once.
    burst->Play();
    EXPECT_FALSE(burst->IsPlaying()) << "an inactive effect does not play";
    burst->entity()->SetActive(true);
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->elapsed(), 0);
}

}  // namespace

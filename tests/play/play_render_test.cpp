// What the window draws, checked on the CPU: the unit meshes, the instances made from
// renderers and colliders, and the PNG writer.
#if __has_include(<SDL.h>)
#include <gtest/gtest.h>

#include <filesystem>

#include "app/host.h"
#include "app/window/effects.h"
#include "app/window/png.h"
#include "play_png_read.h"
#include "engine/core/world.h"
#include "engine/core/content.h"
#include "engine/kits/shooter_gun.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/render/particle_effect.h"
#include "engine/render/gl_meshes.h"
#include "engine/render/gl_scene.h"
#include "engine/render/renderer.h"

namespace {

using namespace ih;
namespace fs = std::filesystem;

// These tests check the drawing data before it reaches a graphics driver. Unit meshes are tested
// for extent, winding and normals; RendererInstance then has to turn a renderer's shape and size
// into a mesh kind, a model matrix and a capsule stretch. CollectShapes and the shot functions put
// such instances into a ShapeList, grouped by mesh kind, which the tests search by position,
// colour and glow. The PNG writer is checked apart from these, by reading its file back with
// libpng.
Vec3 Pos(const ShapeMesh& m, uint16_t i) { return Vec3(m.vertices[i * 7], m.vertices[i * 7 + 1], m.vertices[i * 7 + 2]); }
// A vertex is seven floats: position at 0 to 2, the capsule half's mark at 3, the normal at 4 to
// 6. The normal of vertex 2 therefore starts at float 2 * 7 + 4 = 18.
Vec3 Normal(const ShapeMesh& m, uint16_t i) {
    return Vec3(m.vertices[i * 7 + 4], m.vertices[i * 7 + 5], m.vertices[i * 7 + 6]);
}

TEST(ShapeMeshes, ClosedUnitShapesWindingOutwardWithUnitNormals) {
    struct Case {
        ShapeMeshKind kind;
        Vec3 half;  // the unit shape's extent
    };
    const Case cases[] = {
        {ShapeMeshKind::Box, Vec3(0.5f)},     {ShapeMeshKind::Sphere, Vec3(0.5f)},
        {ShapeMeshKind::Capsule, Vec3(0.5f)}, {ShapeMeshKind::Cylinder, Vec3(0.5f)},
        {ShapeMeshKind::Plane, Vec3(0.5f, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        const ShapeMesh m = MakeShapeMesh(c.kind);
        ASSERT_GT(m.indices.size(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Starts inside out, so the first vertex replaces both bounds. The final box must match
        // the half extent on both sides, which also proves the mesh is centred on the origin.
        Vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < m.vertexCount(); ++i) {
            EXPECT_NEAR(glm::length(Normal(m, uint16_t(i))), 1, 1e-4f);
            lo = glm::min(lo, Pos(m, uint16_t(i)));
            hi = glm::max(hi, Pos(m, uint16_t(i)));
        }
        EXPECT_LT(glm::length(hi - c.half), 1e-4f) << int(c.kind);
        EXPECT_LT(glm::length(lo + c.half), 1e-4f) << int(c.kind);
        // Every triangle with area faces the way its vertex normals point.
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const uint16_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
            // Checked before the positions are read, as an index past the last vertex would read
            // outside the array.
            ASSERT_LT(std::max({a, b, d}), m.vertexCount());
            // The cross product points to the side from which a, b, d run counter-clockwise.
            // Swapping two indices of a triangle turns it round, and its dot product with the
            // vertex normals becomes negative.
            const Vec3 n = glm::cross(Pos(m, b) - Pos(m, a), Pos(m, d) - Pos(m, a));
            // A triangle without area has a cross product of about zero, which faces nowhere and
            // would fail the strict comparison below.
            if (glm::length(n) < 1e-6f) continue;  // at a pole
            EXPECT_GT(glm::dot(n, Normal(m, a) + Normal(m, b) + Normal(m, d)), 0) << int(c.kind) << " tri " << t / 3;
        }
    }
}

TEST(ShapeMeshes, CapsuleHalvesAreMarkedForStretching) {
    const ShapeMesh m = MakeShapeMesh(ShapeMeshKind::Capsule);
    int top = 0, bottom = 0;
    for (int i = 0; i < m.vertexCount(); ++i) {
        const float y = m.vertices[size_t(i) * 7 + 1], w = m.vertices[size_t(i) * 7 + 3];
        ASSERT_TRUE(w == 1 || w == -1);
        // Only vertices clearly above or below the middle must carry a given mark. On the seam,
        // within 1e-4 of y 0, either is right, because both halves have vertices there.
        if (y > 1e-4f) {
            EXPECT_EQ(w, 1);
        } else if (y < -1e-4f) {
            EXPECT_EQ(w, -1);
        }
        (w > 0 ? top : bottom)++;
    }
    EXPECT_EQ(top, bottom);
}

// Googletest builds a new fixture object for each test, so each starts with an empty world. The
// type registration runs again each time and has to bear being repeated in one process.
class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        RegisterPhysicsTypes();
    }
    Renderer* Add(RenderShape shape, const Vec3& size, const Vec3& pos = Vec3(0)) {
        Entity* e = world.CreateEntity("shape");
        e->SetPosition(pos);
        auto* r = e->AddComponent<Renderer>();
        r->shape = shape;
        r->size = size;
        return r;
    }
    World world;
};

TEST_F(Shapes, RendererInstancesFillTheirSizes) {
    struct Case {
        RenderShape shape;
        Vec3 size;
        ShapeMeshKind kind;
        Vec3 scale;  // of the model matrix's axes
        float stretch;
    };
    // Round shapes take one diameter from their widest side: the sphere {1, 3, 2} becomes 3 on all
    // axes, and the cylinder {1, 5, 2} is 2 across and keeps its height of 5. A capsule is scaled
    // evenly so that its caps stay round, and its extra height goes into stretch. The plane's
    // height of 0 becomes a scale of 1. Mesh gives the same result as Box here.
    const Case cases[] = {
        {RenderShape::Box, {2, 1, 3}, ShapeMeshKind::Box, {2, 1, 3}, 0},
        {RenderShape::Mesh, {2, 1, 3}, ShapeMeshKind::Box, {2, 1, 3}, 0},
        {RenderShape::Sphere, {1, 3, 2}, ShapeMeshKind::Sphere, {3, 3, 3}, 0},
        // Height 4, diameter 1: each half moves 1.5 units of a unit-diameter mesh.
        {RenderShape::Capsule, {1, 4, 0.5f}, ShapeMeshKind::Capsule, {1, 1, 1}, 1.5f},
        {RenderShape::Capsule, {2, 1, 2}, ShapeMeshKind::Capsule, {2, 2, 2}, 0},  // shorter than wide: a ball
        {RenderShape::Cylinder, {1, 5, 2}, ShapeMeshKind::Cylinder, {2, 5, 2}, 0},
        {RenderShape::Plane, {10, 0, 4}, ShapeMeshKind::Plane, {10, 1, 4}, 0},
    };
    for (const Case& c : cases) {
        Renderer* r = Add(c.shape, c.size, {1, 2, 3});
        glm::mat4 m;
        // Starts at a value that no case expects, so a shape for which the function forgets to set
        // the stretch fails instead of passing as 0.
        float stretch = -1;
        ASSERT_EQ(RendererInstance(*r, m, stretch), c.kind) << int(c.shape);
        // The length of a column is the scale along that axis whatever the rotation, and the
        // fourth column is the position.
        EXPECT_NEAR(glm::length(Vec3(m[0])), c.scale.x, 1e-5f) << int(c.shape);
        EXPECT_NEAR(glm::length(Vec3(m[1])), c.scale.y, 1e-5f) << int(c.shape);
        EXPECT_NEAR(glm::length(Vec3(m[2])), c.scale.z, 1e-5f) << int(c.shape);
        EXPECT_NEAR(stretch, c.stretch, 1e-5f) << int(c.shape);
        EXPECT_EQ(Vec3(m[3]), Vec3(1, 2, 3));
    }
}

TEST_F(Shapes, CollectedAreVisibleRenderersAndBareSolidColliders) {
    // A collider without a renderer draws in its default colour; with one, the renderer draws.
    ContentLibrary lib;
    std::vector<std::string> errors;
    ASSERT_TRUE(InstantiateScene(world, lib, nlohmann::json::parse(R"({"entities": [
        {"name": "shown", "components": [{"type": "Renderer", "color": [1, 0, 0], "colorOverride": true}]},
        {"name": "ball", "components": [{"type": "Renderer", "shape": "Sphere"}]},
        {"name": "asleep", "active": false, "components": [{"type": "Renderer", "shape": "Sphere"}]},
        {"name": "off", "components": [{"type": "Renderer", "shape": "Capsule", "enabled": false}]},
        {"name": "Ground", "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
        {"name": "covered", "components": [{"type": "SphereCollider"}, {"type": "Renderer"}]},
        {"name": "zone", "components": [{"type": "BoxCollider", "isTrigger": true}]},
        {"name": "pill", "tag": "Player", "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 3}]}
    ]})"), "scenes/shapes.json", errors)) << errors[0];
    ShapeList list;
    list.Add(ShapeMeshKind::Plane, glm::mat4(1), {});  // cleared first
    CollectShapes(world, list);
    EXPECT_EQ(list.byKind[int(ShapeMeshKind::Box)].size(), 3u);  // shown, covered's renderer, ground
    EXPECT_EQ(list.byKind[int(ShapeMeshKind::Sphere)].size(), 1u);
    EXPECT_EQ(list.byKind[int(ShapeMeshKind::Capsule)].size(), 1u);
    EXPECT_EQ(list.byKind[int(ShapeMeshKind::Plane)].size(), 0u);
    EXPECT_EQ(list.byKind[int(ShapeMeshKind::Box)][0].color, (Color{1, 0, 0, 1}));
    // Index 2 relies on the order of collection: the visible renderers come first and bare
    // colliders after them, so Ground follows "covered" here although the scene lists it earlier.
    const ShapeInstance& g = list.byKind[int(ShapeMeshKind::Box)][2];
    EXPECT_EQ(g.color, DefaultShapeColor(*world.Find("Ground")));
    EXPECT_NEAR(glm::length(Vec3(g.model[0])), 50, 1e-4f);
    const ShapeInstance& p = list.byKind[int(ShapeMeshKind::Capsule)][0];
    EXPECT_EQ(p.color, DefaultShapeColor(*world.Find("pill")));
    EXPECT_NE(p.color, g.color);
    EXPECT_NEAR(p.stretch, 1, 1e-5f);  // height 3 from diameter 1
}

// A gun's cast shot: a streak running from the muzzle to where the shot ended, a flash at the
// muzzle unless the gun has a flash effect of its own, sparks where it hit; then nothing.
TEST_F(Shapes, AShotShowsAStreakAFlashAndSparksForAMoment) {
    InstallPhysics(world);
    ContentLibrary lib;
    std::vector<std::string> errors;
    ASSERT_TRUE(InstantiateScene(world, lib, nlohmann::json::parse(R"({"entities": [
        {"name": "Wall", "position": [0, 1, 20], "components": [{"type": "BoxCollider", "size": [10, 4, 1]}]},
        {"name": "Gun", "position": [0, 1, 0], "components": [{"type": "ShooterGun", "range": 60}]},
        {"name": "Flash", "components": [{"type": "ParticleEffect", "duration": 0.2, "playOnCreate": false}]}
    ]})"), "scenes/shot.json", errors)) << errors[0];
    world.RunFrame(1.f / 60);
    auto* gun = world.Find("Gun")->GetComponent<ShooterGun>();
    ShapeList out;
    EXPECT_EQ(AddShot(*gun, 0, out), 0) << "no shot yet";
    ASSERT_TRUE(gun->Fire());
    ASSERT_TRUE(gun->lastHit());

    // The z of the streak's front tip. The capsule's long axis is the matrix's second column, and
    // the tip lies half a unit plus the stretch along it: a scale of 0.1 and a stretch of 9.5
    // reach 1 past the centre. Adding that length to z is right only because this gun fires along
    // +z. Without a capsule, at(0) throws.
    auto streakHead = [](const ShapeList& l) {
        const ShapeInstance& s = l.byKind[int(ShapeMeshKind::Capsule)].at(0);
        return s.model[3].z + glm::length(Vec3(s.model[1])) * (0.5f + s.stretch);
    };
    // Counts the fully glowing spheres less than 1 from z: the flash is looked for near the gun at
    // 0, the sparks near the wall's front face at 20 - 0.5 = 19.5.
    auto glowingNear = [](const ShapeList& l, float z) {
        int n = 0;
        for (const auto& s : l.byKind[int(ShapeMeshKind::Sphere)]) n += s.glow == 1 && std::abs(s.model[3].z - z) < 1 ? 1 : 0;
        return n;
    };
    AddShot(*gun, 0, out);
    ASSERT_EQ(out.byKind[int(ShapeMeshKind::Capsule)].size(), 1u);
    const float early = streakHead(out);
    EXPECT_GT(early, 0.3f);
    EXPECT_LT(early, 19.5f) << "on its way";
    EXPECT_GE(glowingNear(out, 0.5f), 2) << "the muzzle flash";
    EXPECT_EQ(glowingNear(out, 19.5f), 0);

    // AddShot appends to the list, so without clearing it the shapes of the earlier moment would
    // be counted again.
    out.Clear();
    AddShot(*gun, kShotShows * 0.8f, out);
    EXPECT_GE(glowingNear(out, 19.4f), 3) << "sparks where it hit the wall";
    // The streak may already be gone this late, so its absence is accepted. If it is there, its
    // tip may pass the wall's face by no more than 0.05.
    if (!out.byKind[int(ShapeMeshKind::Capsule)].empty()) EXPECT_LE(streakHead(out), 19.55f) << "not through the wall";

    out.Clear();
    EXPECT_EQ(AddShot(*gun, kShotShows + 0.01f, out), 0) << "over";
    // A gun with its own flash effect: the effect shows it, the window adds none.
    gun->muzzleFlash = world.Find("Flash")->GetComponent<ParticleEffect>();
    // The same shot at age 0 again, with only the gun's own effect added, so the missing glow can
    // come from nothing else.
    AddShot(*gun, 0, out);
    EXPECT_EQ(glowingNear(out, 0.5f), 0);
    world.RunFrame(1.f / 60);
    out.Clear();
    // No age is passed here: the shot was fired one frame ago in the world, and it must still be
    // showing.
    EXPECT_GT(AddShotEffects(world, out), 0) << "the world's guns, by their last shot";
}

TEST(Png, WrittenPixelsReadBackAndAFailedWriteLeavesNothing) {
    const fs::path dir = fs::temp_directory_path() / ("ih_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<uint8_t> rgba(3 * 2 * 4);
    // The 24 bytes run from 0 to 230 without a repeat, so swapped channels, rows or columns would
    // show. Alpha varies too, from 30 to 230, so colours multiplied by alpha on the way would not
    // read back equal.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 10);
    std::string error;
    ASSERT_TRUE(WritePng(dir / "a.png", 3, 2, rgba, &error)) << error;
    playtest::Pixels img;
    ASSERT_TRUE(playtest::ReadPng((dir / "a.png").string(), img, &error)) << error;
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.rgba, rgba);
    // The writer must not create the missing folder, and its error has to name the file.
    EXPECT_FALSE(WritePng(dir / "no" / "b.png", 3, 2, rgba, &error));
    EXPECT_NE(error.find("b.png"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "no"));
    // 3x3 pixels need 36 bytes and only 24 are given, so the call must fail and leave no file
    // behind.
    EXPECT_FALSE(WritePng(dir / "c.png", 3, 3, rgba, &error));  // too few pixels
    EXPECT_FALSE(fs::exists(dir / "c.png"));
    fs::remove_all(dir);
}

}  // namespace
#endif

// The navigation mesh files a scene ships with: the gameplay scene's file is the mesh its
// colliders bake to (a city changed without `ironhawk bake-nav` fails here), and the command
// refuses a scene that names no file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/bake_nav.h"
#include "app_fixtures.h"
#include "engine/nav/nav_system.h"
#include "fixtures/child_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(IH_SOURCE_DIR) / "content";

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BakedNavMesh, TheGameplaySceneShipsTheMeshItsCollidersBakeTo) {
    apptest::TempContent tmp;
    ih::HostOptions o;
    o.content = kContent;
    o.data = tmp.data();
    std::vector<std::string> errors;
    auto host = ih::Host::Create(o, errors);
    ASSERT_TRUE(host) << errors.front();
    std::string file;
    ASSERT_TRUE(ih::BakeSceneNavMesh(*host, "GamePlayWithBike", file, errors)) << errors.front();
    EXPECT_EQ(file, "nav/GamePlayWithBike.navmesh");
    std::string error;
    ASSERT_TRUE(ih::NavSystem::Of(host->world())->SaveMesh(tmp.root / "fresh.navmesh", &error)) << error;
    EXPECT_TRUE(Bytes(tmp.root / "fresh.navmesh") == Bytes(kContent / file))
        << "content/" << file << " is stale: run `ironhawk bake-nav GamePlayWithBike`";
}

TEST(BakedNavMesh, TheCommandRefusesASceneWithoutAFileOrUnknown) {
    for (const char* scene : {"EagleLanding", "NoSuchScene"}) {
        auto r = fixtures::Ironhawk({"bake-nav", "--content", kContent.string(), scene});
        EXPECT_EQ(r.exit, 1) << scene;
        EXPECT_NE(r.err.find(scene), std::string::npos) << r.err;
    }
    auto r = fixtures::Ironhawk({"bake-nav", "--content", kContent.string(), "EagleLanding"});
    EXPECT_NE(r.err.find("names no navigation mesh file"), std::string::npos) << r.err;
}

}  // namespace

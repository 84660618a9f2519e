// A scene's navigation mesh loaded from a baked file shipped with the content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "nav_scene.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using navtest::NavScene;

class NavBakedFile : public NavScene {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id too: other runs of the suite on this machine use the same names.
        content = fs::path(testing::TempDir()) /
                  ("nav_content_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(content);
        fs::create_directories(content / "nav");
        NavScene::SetUp();
        // The reference: the city baked at load, written where the content expects it.
        Load(navtest::CityScene("", navtest::kAgent));
        world.RunFrame(1 / 60.f);
        ASSERT_NE(nav->mesh(), nullptr);
        baked = nav->mesh()->Serialize();
        std::string error;
        ASSERT_TRUE(nav->SaveMesh(content / "nav/city.navmesh", &error)) << error;
    }
    void TearDown() override { fs::remove_all(content); }

    // Another world with the same city plus `extra`, its settings given.
    NavSystem* Open(World& w, const std::string& settings,
                    const std::string& extra = navtest::kAgent) {
        InstallPhysics(w);
        NavSystem* s = InstallNav(w, content);
        Load(w, navtest::CityScene(settings, extra));
        w.RunFrame(1 / 60.f);
        return s;
    }

    std::vector<uint8_t> baked;
};

// Not in the reference scene: a bake would see it, a loaded file would not.
constexpr const char* kCrate = R"(,
        {"name": "Crate", "position": [8, 1, 8], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]})";

TEST_F(NavBakedFile, TheFileGivesTheMeshBakedAtLoadAndAgentsWalkTheSame) {
    World other;
    NavSystem* loaded =
        Open(other, R"(, "bakedFile": "nav/city.navmesh")", std::string(navtest::kAgent) + kCrate);
    ASSERT_NE(loaded->mesh(), nullptr);
    EXPECT_TRUE(loaded->mesh()->Serialize() == baked) << "loaded, not baked again";

    Entity* a = world.Find("Walker");
    Entity* b = other.Find("Walker");
    ASSERT_TRUE(a->GetComponent<NavMeshAgent>()->SetDestination({0, 0, 9}));
    ASSERT_TRUE(b->GetComponent<NavMeshAgent>()->SetDestination({0, 0, 9}));
    for (int i = 0; i < 180; ++i) {
        world.RunFrame(1 / 60.f);
        other.RunFrame(1 / 60.f);
    }
    EXPECT_GT(glm::distance(a->position(), Vec3(0, 0, -9)), 5.0f);
    EXPECT_EQ(a->position(), b->position());
    EXPECT_EQ(a->rotation(), b->rotation());
}

struct FileCase {
    const char* name;
    const char* settings;  // the other scene's NavMeshSettings fields
    bool corrupt;          // the file is cut short first
    bool sameAsReference;  // else baked from the scene (with the crate)
    int logLines;          // warnings and errors
};

class BakedFileCases : public NavBakedFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BakedFileCases, BadFilesAreErrorsAndTheSceneIsBakedInstead) {
    const FileCase& c = GetParam();
    if (c.corrupt) fs::resize_file(content / "nav/city.navmesh", 100);
    fixtures::LogCapture log;
    log.ExpectErrors();
    World other;
    NavSystem* s = Open(other, c.settings, kCrate);
    ASSERT_NE(s->mesh(), nullptr);
    EXPECT_EQ(s->mesh()->Serialize() == baked, c.sameAsReference);
    EXPECT_EQ(log.Problems(), c.logLines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BakedFileCases,
    ::testing::Values(FileCase{"Missing", R"(, "bakedFile": "nav/none.navmesh")", false, false, 1},
                      FileCase{"Truncated", R"(, "bakedFile": "nav/city.navmesh")", true, false, 1},
                      FileCase{"OtherSettings",
                               R"(, "bakedFile": "nav/city.navmesh", "cellSize": 0.25)", false,
                               true, 1},
                      FileCase{"NoFileBakes", "", false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih

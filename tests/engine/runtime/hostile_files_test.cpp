// Runtime files planted to misdirect or block: the store opens only a regular file in its
// folder, and settings and the build list refuse what they cannot use, by name, at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/runtime/scene_manager.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/store.h"
#include "fixtures/log_capture.h"

namespace ih {
namespace {
namespace fs = std::filesystem;

// Gives each test a new folder with two siblings: `data`, where the store belongs, and
// `elsewhere`, where a link can point out of it.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ih-hostile-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the final path can be taken from
        // `tmpl` only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "elsewhere");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(HostileFiles, TheStoreOpensOnlyARegularFileInsideItsFolder) {
    fixtures::ExpectedErrors expected{"not a regular file"};
    const fs::path store = root_ / "data/prefs.sqlite";
    const fs::path target = root_ / "elsewhere/victim";
    // `plant` puts one entry in the empty data folder and `why` is the exact end of the error.
    // `targetExists` says whether the file outside should be there afterwards: false for a
    // dangling link, because opening through it could create the target.
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* why;
        bool targetExists;
    };
    const Case cases[] = {
        {"dangling link", [&] { fs::create_symlink(target, store); }, "not a regular file (a symlink)", false},
        {"link to a file", [&] { std::ofstream(target) << "precious"; fs::create_symlink(target, store); },
         "not a regular file (a symlink)", true},
        {"FIFO", [&] { ::mkfifo(store.c_str(), 0644); }, "not a regular file (a FIFO)", false},
        {"link as the log", [&] { fs::create_symlink(target, store.string() + "-wal"); },
         "prefs.sqlite-wal: not a regular file (a symlink)", false},
    };
    for (const Case& c : cases) {
        // The previous case's entry would make the next `plant` fail, so every case starts with an
        // empty folder and no target.
        fs::remove_all(root_ / "data");
        fs::create_directories(root_ / "data");
        fs::remove(target);
        c.plant();
        std::string error;
        EXPECT_EQ(Store::Open(store, &error), nullptr) << c.name;
        // The whole message is compared. In the last case the store file itself is absent and only
        // its "-wal" neighbour is a link, yet the open must still be refused.
        EXPECT_EQ(error, "store " + store.string() + ": " + c.why) << c.name;
        EXPECT_EQ(fs::exists(target), c.targetExists) << c.name;
        if (c.targetExists) {
            std::ifstream in(target);
            std::string text;
            in >> text;
            EXPECT_EQ(text, "precious") << c.name;
        }
        // Nothing was moved aside or created next to it.
        size_t files = 0;
        // Each entry adds 1, and the iterator lists a link itself without following it. A total of
        // 1 is the planted entry alone.
        for (auto& e : fs::directory_iterator(root_ / "data")) files += !e.path().empty();
        EXPECT_EQ(files, 1u) << c.name;
    }
}

TEST_F(HostileFiles, SettingsThatAreNotAFileAreAnErrorNamingThem) {
    const fs::path fifo = root_ / "settings.json";
    ::mkfifo(fifo.c_str(), 0644);
    Settings s;
    std::vector<std::string> errors;
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
    // The call must find out what it has before it reads, or the test would hang.
    EXPECT_FALSE(s.Load(fifo, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "settings.json: cannot be read: not a regular file (a FIFO)");
    fs::remove(fifo);
    // The link names itself, so following it cannot end and the system reports a loop.
    fs::create_symlink("settings.json", fifo);
    errors.clear();
    EXPECT_FALSE(s.Load(fifo, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "settings.json: cannot be read: a symlink loop (too many levels of symbolic links)");
    errors.clear();
    // Even the folder is missing here. A path with nothing at it counts as success, unlike one
    // that holds something unreadable.
    EXPECT_TRUE(s.Load(root_ / "none/settings.json", errors)) << "no settings file is no settings";
}

TEST_F(HostileFiles, BuildListsRefuseNamesNoFileCanHaveAndEmptyLists) {
    // At 300 bytes the name is over the limit of 200. The error gives its length instead of
    // repeating it, and /scenes/1 points past the acceptable "Menu" at index 0.
    const std::string longName(300, 's');
    const std::pair<std::string, std::string> cases[] = {
        {R"({"scenes": []})", "build.json: /scenes: expected at least one scene, found none"},
        {R"({"scenes": ["Menu", ")" + longName + R"("]})",
         "build.json: /scenes/1: expected a scene name of at most 200 bytes without / or \\, found one of 300 bytes"},
        {R"({"scenes": ["../../etc/passwd"]})",
         "build.json: /scenes/0: expected a scene name of at most 200 bytes without / or \\, found \"../../etc/passwd\""},
        {R"({"scenes": [".."]})",
         "build.json: /scenes/0: expected a scene name of at most 200 bytes without / or \\, found \"..\""},
        {R"({"scenes": [1e400]})", "build.json: not valid JSON: number overflow parsing '1e400'"},
    };
    for (auto& [text, error] : cases) {
        // Opening the stream truncates the file, so no text from the case before remains.
        std::ofstream(root_ / "build.json") << text;
        BuildList b;
        std::vector<std::string> errors;
        EXPECT_FALSE(b.Load(root_ / "build.json", errors)) << text;
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_EQ(errors[0], error);
    }
    // mkfifo fails on a path that already exists, so the last case's file has to go first.
    fs::remove(root_ / "build.json");
    ::mkfifo((root_ / "build.json").c_str(), 0644);
    BuildList b;
    std::vector<std::string> errors;
    EXPECT_FALSE(b.Load(root_ / "build.json", errors));
    EXPECT_EQ(errors.at(0), "build.json: cannot be read: not a regular file (a FIFO)");
}

}  // namespace
}  // namespace ih

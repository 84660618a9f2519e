// The level-lock holder and its save file in the data folder: the counters' rules, the record
// read back by another holder, and a file that is torn, foreign or replaced mid-write.
#include "shell/global_game_manager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/file_write.h"
#include "shell/data_manager.h"
#include "fixtures/log_capture.h"
#include "shell/shell_fixtures.h"

namespace shelltest {
namespace {

using ironhawk::GlobalGameManager;

// The two holders start with different counters, so values of "Levels" found in "Other" can have
// come through the file.
const char* kScene = R"({"entities": [
    {"name": "Levels", "components": [{"type": "GlobalGameManager", "totalLevels": 10, "levelsUnlocked": 1}]},
    {"name": "Other", "components": [{"type": "GlobalGameManager", "totalLevels": 0, "levelsUnlocked": 0}]}]})";

// Loads both holders in one game. `a` mostly saves and `b` loads, and both use the same file in
// that game's data folder.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>(Scenes{{"Levels", kScene}});
        game->Load("Levels");
        game->Frame();
        a = game->Get<GlobalGameManager>("Levels");
        b = game->Get<GlobalGameManager>("Other");
        ASSERT_TRUE(a && b);
        // Spelled out here and not asked from the holder, so that a test can compare the holder's
        // own path with it.
        file = game->root / "data" / "dataManager.dat";
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the bytes are on disk before the next load.
    void Write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Searches the log from the start of the game, so it cannot tell a new error from an earlier
    // one with the same text.
    bool LoggedError(const std::string& part) const {
        for (auto& l : game->Lines("log"))
            if (l["level"] == "error" &&
                l["msg"].get<std::string>().find(part) != std::string::npos)
                return true;
        return false;
    }
    std::unique_ptr<Game> game;
    // Plain pointers into the loaded scene; they are valid as long as `game` keeps that scene.
    GlobalGameManager *a = nullptr, *b = nullptr;
    fs::path file;
};

TEST_F(SaveFile, LockingAndUnlockingMoveTheUnlockedCount) {
    struct Step {
        const char* what;
        void (*act)(GlobalGameManager&);
        int32_t unlocked;
    };
    // The steps run on one holder, each starting from the count the previous one left. Locking all
    // leaves level 1 open, and UnlockLevel raises the count but does not lower it: after 4, asking
    // for 2 stays at 4.
    const std::vector<Step> steps = {
        {"unlock all", [](GlobalGameManager& g) { g.LockUnlockAllLevel(true); }, 10},
        {"lock all", [](GlobalGameManager& g) { g.LockUnlockAllLevel(false); }, 1},
        {"unlock 4", [](GlobalGameManager& g) { g.UnlockLevel(4); }, 4},
        {"unlock 2 lowers nothing", [](GlobalGameManager& g) { g.UnlockLevel(2); }, 4},
        {"unlock 4 again", [](GlobalGameManager& g) { g.UnlockLevel(4); }, 4},
    };
    for (const Step& s : steps) {
        s.act(*a);
        EXPECT_EQ(a->LevelsUnlocked(), s.unlocked) << s.what;
    }
}

TEST_F(SaveFile, SaveThenLoadingDataOnAnotherHolderGivesTheSameCounters) {
    EXPECT_EQ(a->SaveFile().string(), (game->root / "data").string() + "/dataManager.dat");
    // A missing file counts as success and leaves the counters as they were, unlike a file that
    // cannot be read.
    EXPECT_TRUE(b->LoadingData()) << "no file yet: nothing to read";
    EXPECT_EQ(b->totalLevels, 0);
    EXPECT_EQ(b->levelsUnlocked, 0);

    a->UnlockLevel(6);
    ASSERT_TRUE(a->Save());
    EXPECT_TRUE(fs::exists(file));
    // The temporary file is gone once the save has finished; what remains is the record under its
    // final name.
    EXPECT_FALSE(fs::exists(ih::TemporaryFileFor(file)));
    ASSERT_TRUE(b->LoadingData());
    EXPECT_EQ(b->totalLevels, 10);
    EXPECT_EQ(b->levelsUnlocked, 6);

    // Saving again replaces the record whole.
    a->LockUnlockAllLevel(false);
    ASSERT_TRUE(a->Save());
    ASSERT_TRUE(b->LoadingData());
    EXPECT_EQ(b->levelsUnlocked, 1);
}

TEST_F(SaveFile, ATornOrForeignFileIsRefusedAndChangesNothing) {
    const fixtures::ExpectedErrors expected{"levels unchanged"};
    const std::vector<uint8_t> good = ironhawk::WriteDataManager({10, 5});
    const std::string record(good.begin(), good.end());
    // 3 and 2 differ from the scene's zeros and from the good record's 10 and 5, so a partly
    // applied load would be seen.
    b->totalLevels = 3;
    b->levelsUnlocked = 2;
    for (const std::string& bytes :
         {record.substr(0, record.size() / 2), std::string("PK\x03\x04 not ours"),
          std::string(), std::string(2000, 'x')}) {
        Write(bytes);
        // Marked for each file, so the error must be logged anew for this one.
        const size_t mark = game->Mark();
        EXPECT_FALSE(b->LoadingData()) << bytes.size() << " bytes";
        EXPECT_EQ(b->totalLevels, 3);
        EXPECT_EQ(b->levelsUnlocked, 2);
        EXPECT_EQ(Bytes(), bytes) << "the file is left for the player to recover";
        bool said = false;
        for (auto& l : game->Lines("log", mark))
            said |= l["level"] == "error" &&
                    l["msg"].get<std::string>().find("levels unchanged") != std::string::npos;
        EXPECT_TRUE(said);
    }
    // Something other than a file at that name.
    fs::remove(file);
    // A folder under the file's name is not taken for a missing file: the load fails instead of
    // reporting that there is nothing to read.
    fs::create_directories(file);
    EXPECT_FALSE(b->LoadingData());
    EXPECT_TRUE(LoggedError("not a regular file"));
    EXPECT_EQ(b->levelsUnlocked, 2);
}

TEST_F(SaveFile, ASaveThatCannotWriteLeavesThePreviousRecordAndSaysSo) {
    const fixtures::ExpectedErrors expected{"the level record is not saved"};
    a->UnlockLevel(3);
    ASSERT_TRUE(a->Save());
    // A leftover temporary file from a killed run is simply replaced.
    std::ofstream(ih::TemporaryFileFor(file)) << "half a rec";
    a->UnlockLevel(4);
    ASSERT_TRUE(a->Save());
    ASSERT_TRUE(b->LoadingData());
    EXPECT_EQ(b->levelsUnlocked, 4);
    // The temporary name taken by a folder: nothing can be written there.
    fs::create_directories(ih::TemporaryFileFor(file));
    a->UnlockLevel(8);
    // With a folder on the temporary name the save fails before it touches the record, so the load
    // below still gives 4 and not 8.
    EXPECT_FALSE(a->Save());
    EXPECT_TRUE(LoggedError("the level record is not saved"));
    ASSERT_TRUE(b->LoadingData());
    EXPECT_EQ(b->levelsUnlocked, 4);
}

// A process killed at any moment of its saves leaves a whole record behind: the previous one or
// the new one, never a mix or a cut.
TEST_F(SaveFile, KillingARunWhileItSavesLeavesAWholeRecord) {
    // Puts a whole record of 10 levels in place first, so there is something to read even if the
    // child dies before its first save.
    ASSERT_TRUE(a->Save());
    for (int round = 0; round < 4; ++round) {
        // The child gets its own copy of the holder and shares the file on disk. It never leaves
        // its loop, so the checks below run in the parent alone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // i goes from 1 to 1000 and starts again. Every record it writes has totalLevels
            // exactly 1000 above levelsUnlocked, so 1005 together with 4 would betray a mix of two
            // saves.
            for (int32_t i = 1;; i = i % 1000 + 1) {
                a->levelsUnlocked = i;
                a->totalLevels = 1000 + i;
                a->Save();
            }
        }
        ::usleep(20000 + 7000 * round);
        ::kill(child, SIGKILL);
        // The child is waited for before the file is read, so no save of its can still be changing
        // the file during the load.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(b->LoadingData()) << "round " << round;
        // 10 is the record saved before the first round; any other must keep the difference of
        // 1000.
        EXPECT_TRUE(b->totalLevels == 10 || b->totalLevels == 1000 + b->levelsUnlocked)
            << b->totalLevels << " / " << b->levelsUnlocked;
    }
}

}  // namespace
}  // namespace shelltest

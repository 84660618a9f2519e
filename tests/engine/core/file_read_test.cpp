// The one reader of named files: what is not a regular file is refused at once, by name of
// what it is, and nothing throws.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_read.h"

namespace {

namespace fs = std::filesystem;
using ih::FileRead;

// Sets up one entry of each kind to be tried and removes them again when the test leaves scope,
// also after a failed ASSERT.
struct Folder {
    fs::path root = fs::temp_directory_path() / ("ih_file_read_" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(root);
        fs::create_directories(root);
        std::ofstream(root / "plain.json") << "{\"a\": 1}";
        ::mkfifo((root / "fifo.json").c_str(), 0644);
        // A link to itself, so following it never reaches a file.
        fs::create_symlink("loop.json", root / "loop.json");
        fs::create_symlink("plain.json", root / "link.json");
        fs::create_symlink("gone.json", root / "dangling.json");
        // A folder with a file's name: the ending must not decide what an entry is.
        fs::create_directories(root / "folder.json");
    }
    // Removes the links themselves, not what they point to.
    ~Folder() { fs::remove_all(root); }
};

struct Case {
    const char* name;
    std::string file;  // under the folder
    FileRead result;
    const char* why;  // part of the reason
};

TEST(FileRead, RefusesWhatIsNotARegularFileWithoutWaiting) {
    Folder f;
    // Longer than the 255 bytes that common file systems allow for one name.
    const std::string longName(300, 'n');
    // Missing and Failed are kept apart: a link to nothing counts as missing when read, while
    // something present but unreadable as a file has failed. The FIFO has no writer, so a plain
    // blocking open would wait forever.
    const Case cases[] = {
        {"regular", "plain.json", FileRead::Ok, ""},
        {"link to a regular file", "link.json", FileRead::Ok, ""},
        {"missing", "none.json", FileRead::Missing, "no such file"},
        {"FIFO", "fifo.json", FileRead::Failed, "not a regular file (a FIFO)"},
        {"symlink loop", "loop.json", FileRead::Failed, "a symlink loop"},
        {"dangling link", "dangling.json", FileRead::Missing, "no such file"},
        {"folder", "folder.json", FileRead::Failed, "not a regular file (a folder)"},
        {"over-long name", longName + ".json", FileRead::Failed, "the name is too long"},
    };
    for (const Case& c : cases) {
        std::string text, why;
        EXPECT_EQ(ih::ReadRegularFile(f.root / c.file, text, why), c.result) << c.name;
        // An empty expected reason matches at position 0, so the Ok rows pass here.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        if (c.result == FileRead::Ok) EXPECT_EQ(text, "{\"a\": 1}") << c.name;
        else EXPECT_TRUE(text.empty()) << c.name;
    }
    std::string text, why;
    // This device never reaches an end, so it has to be refused by its kind before reading.
    EXPECT_EQ(ih::ReadRegularFile("/dev/zero", text, why), FileRead::Failed);
    EXPECT_EQ(why, "not a regular file (a character device)");
    // The file is 8 bytes long and the limit 4: too large is an error, not a shortened text.
    EXPECT_EQ(ih::ReadRegularFile(f.root / "plain.json", text, why, 4), FileRead::Failed);
    EXPECT_EQ(why, "larger than 4 bytes");
}

// With false as the last argument the link itself is judged, so a good, a dangling and a looping
// link get the same answer.
TEST(FileRead, CheckWithoutFollowingRefusesEveryLink) {
    Folder f;
    std::string why;
    EXPECT_EQ(ih::CheckRegularFile(f.root / "plain.json", why, false), FileRead::Ok);
    EXPECT_EQ(ih::CheckRegularFile(f.root / "none.json", why, false), FileRead::Missing);
    for (const char* link : {"link.json", "dangling.json", "loop.json"}) {
        EXPECT_EQ(ih::CheckRegularFile(f.root / link, why, false), FileRead::Failed) << link;
        EXPECT_EQ(why, "not a regular file (a symlink)") << link;
    }
    // Without that argument links are followed, and the target decides.
    EXPECT_EQ(ih::CheckRegularFile(f.root / "link.json", why), FileRead::Ok);
    // Differs from ReadRegularFile, which calls the same link Missing: here the link is present,
    // so the check reports Failed with its own reason.
    EXPECT_EQ(ih::CheckRegularFile(f.root / "dangling.json", why), FileRead::Failed);
    EXPECT_EQ(why, "a dangling symlink");
    EXPECT_EQ(ih::CheckRegularFile(f.root / "loop.json", why), FileRead::Failed);
    EXPECT_EQ(ih::CheckRegularFile(f.root / "fifo.json", why), FileRead::Failed);
    EXPECT_EQ(why, "not a regular file (a FIFO)");
}

}  // namespace

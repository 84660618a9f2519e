/*
 * Runs ExtractFlat on archives built for the purpose and checks the result it returns, the files
 * on disk and the folders around the target. ZipTest gives each test its own temporary tree, with
 * archives in one branch and output in another, so a stray file is noticed. Some tests let good
 * entries through while bad ones are skipped; others expect the whole archive to be refused. For
 * damage that a zip writer would not produce, FindEntry locates the headers in a good archive and
 * the test patches the bytes.
 */
#include "engine/net/zip_extract.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstring>

#include "engine/net/image_decode.h"
#include "engine/net/image_writers.h"
#include "engine/net/net_test_util.h"
#include "fixtures/log_capture.h"
#include "fixtures/zip_writer.h"

namespace ih {
namespace {
namespace fs = std::filesystem;
using test::Listing;
using test::ReadFile;
using test::TempDir;
using Names = std::vector<std::string>;
using Set = std::set<std::string>;

using Entry = fixtures::ZipEntry;
using fixtures::MakeZip;

std::string Bytes(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// top/arch holds archives; top/root/out is where they are unpacked, so anything escaping one or
// two levels shows up in top/root or top.
class ZipTest : public ::testing::Test {
protected:
    // Leaves out the "out" folder on purpose: ExtractFlat has to create it.
    void SetUp() override {
        fs::create_directories(top_ / "arch");
        fs::create_directories(top_ / "root");
    }
    fs::path Archive(const std::string& name, const std::vector<Entry>& entries) {
        fs::path p = top_ / "arch" / name;
        MakeZip(p, entries);
        return p;
    }
    fs::path Out() const { return top_ / "root" / "out"; }
    // Nothing was written beside the folder or above it.
    void ExpectNothingOutside() {
        // An exact match, so an extra file at this level fails the test. One level down "out" may
        // be missing, as it can be after a refused archive.
        EXPECT_EQ(Listing(top_.path()), (Set{"arch", "root"}));
        for (const std::string& n : Listing(top_ / "root")) EXPECT_EQ(n, "out");
    }
    // No temporary file is left behind.
    void ExpectNoPartial() {
        // rfind with position 0 looks at the start of the name alone, so it is a prefix test. A
        // missing folder lists as empty and passes.
        for (const std::string& n : Listing(Out()))
            EXPECT_EQ(n.rfind(".partial-", 0), std::string::npos) << n;
    }

    // Deletes the whole tree when the fixture is destroyed after each test.
    TempDir top_;
};

TEST_F(ZipTest, UnpacksFlat) {
    std::string png = Bytes(test::GradientPng(6, 4));
    std::string jpeg = Bytes(test::SolidJpeg(8, 8, 10, 200, 30));
    fs::path zip = Archive("pack.zip", {
                                           {"textures/", ""},
                                           {"textures/hud/", ""},
                                           {"textures/hud/icon.png", png},
                                           {"photo.jpg", jpeg, 0, true},
                                       });
    ZipResult r = ExtractFlat(zip, Out());
    ASSERT_TRUE(r.ok) << r.error;
    // A vector, so this also fixes the order of the report, which is the order in the archive.
    EXPECT_EQ(r.written, (Names{"icon.png", "photo.jpg"}));
    EXPECT_TRUE(r.skipped.empty());  // directories are dropped silently
    EXPECT_EQ(Listing(Out()), (Set{"icon.png", "photo.jpg"}));
    // Compared byte for byte, so a text-mode write or a short write would fail here.
    EXPECT_EQ(ReadFile(Out() / "icon.png"), png);
    EXPECT_EQ(ReadFile(Out() / "photo.jpg"), jpeg);
    std::string error;
    auto icon = LoadImageFile(Out() / "icon.png", &error);
    ASSERT_TRUE(icon) << error;
    EXPECT_EQ(icon->width, 6);
    ExpectNothingOutside();

    // Unpacking again replaces the files.
    ASSERT_TRUE(ExtractFlat(zip, Out()).ok);
    // A second copy under another name would show up in this listing.
    EXPECT_EQ(Listing(Out()), (Set{"icon.png", "photo.jpg"}));
}

TEST_F(ZipTest, HostileEntriesSkipped) {
    // Points outside the temporary tree, so ExpectNothingOutside cannot see it; the loop checks it
    // separately.
    const fs::path absolute = "/ih-net-zip-test-abs.png";
    // Each entry breaks one rule. Backslashes and drive letters are ordinary name characters on
    // POSIX but must be refused here too. "dir/." leaves "." as its base name. For the symlink
    // entries the data is the link's target.
    struct Case {
        const char* what;
        Entry entry;
    } cases[] = {
        {"parent", {"../evil.png", "evil"}},
        {"parent twice", {"../../evil2.png", "evil"}},
        {"absolute", {absolute.string(), "evil"}},
        {"climbs through a folder", {"a/../../x.png", "evil"}},
        {"drive and backslash", {"C:\\x.png", "evil"}},
        {"drive relative", {"C:x.png", "evil"}},
        {"backslash parent", {"..\\..\\y.png", "evil"}},
        {"empty base name", {"dir/.", "evil"}},
        {"control character", {"bad\nname.png", "evil"}},
        {"symlink", {"link.png", "../outside.png", S_IFLNK | 0777}},
        {"absolute symlink", {"passwd.png", "/etc/passwd", S_IFLNK | 0777}},
        {"char device", {"dev.png", "", S_IFCHR | 0644}},
        {"fifo", {"fifo.png", "", S_IFIFO | 0644}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's good.png, which would otherwise satisfy the listing even if
        // this run wrote nothing.
        fs::remove_all(Out());
        // The good entry comes second, so it is written only if extraction goes on after the bad
        // one.
        fs::path zip = Archive("hostile.zip", {c.entry, {"good.png", "fine"}});
        ZipResult r = ExtractFlat(zip, Out());
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.written, (Names{"good.png"}));
        // Reports the full entry name as stored, not the base name, so the user can find it in the
        // archive.
        EXPECT_EQ(r.skipped, (Names{c.entry.name}));
        EXPECT_EQ(Listing(Out()), (Set{"good.png"}));
        EXPECT_FALSE(fs::exists(absolute));
        ExpectNothingOutside();
    }
}

TEST_F(ZipTest, CollidingBaseNamesKeepTheFirst) {
    fs::path zip = Archive("dup.zip", {{"a/pic.png", "first"},
                                       {"b/pic.png", "second"},
                                       {"c/PIC.png", "third"},
                                       {"other.png", "x"}});
    ZipResult r = ExtractFlat(zip, Out());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, (Names{"pic.png", "other.png"}));
    // "PIC.png" collides with "pic.png" although the case differs: on a file system that ignores
    // case the later one would overwrite the first.
    EXPECT_EQ(r.skipped, (Names{"b/pic.png", "c/PIC.png"}));
    EXPECT_EQ(ReadFile(Out() / "pic.png"), "first");
}

TEST_F(ZipTest, ExistingSymlinkInFolderIsReplacedNotFollowed) {
    test::WriteFile(top_ / "root" / "victim.txt", "victim");
    fs::create_directories(Out());
    // Opening this path for writing would follow the link and overwrite victim.txt.
    // ExpectNothingOutside is not called in this test because victim.txt itself lies beside "out".
    fs::create_symlink(top_ / "root" / "victim.txt", Out() / "good.png");
    ZipResult r = ExtractFlat(Archive("a.zip", {{"good.png", "new"}}), Out());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadFile(top_ / "root" / "victim.txt"), "victim");
    // is_symlink looks at the link itself and not at its target, so a link that is still there is
    // caught.
    EXPECT_FALSE(fs::is_symlink(Out() / "good.png"));
    EXPECT_EQ(ReadFile(Out() / "good.png"), "new");
}

TEST_F(ZipTest, LimitsRefuseBeforeWriting) {
    fixtures::ExpectedErrors expected{"zip '"};
    // Random bytes barely compress, so the size cases cannot trip the compression-ratio check by
    // accident.
    std::string mib = test::RandomBytes(1 << 20, 1);
    // The total limit is 2.5 MiB: two 1 MiB entries fit and the third goes over. "entry count" has
    // three files and one directory against a limit of 3, so it is refused only if directories
    // count too.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        ZipLimits limits;
        const char* errorHas;
    } cases[] = {
        {"bomb", {{"zeros.png", std::string(100u << 20, '\0')}}, {}, "limit"},
        {"ratio", {{"zeros.png", std::string(8u << 20, '\0')}}, {}, "bomb"},
        {"entry size", {{"a.png", mib}}, {.maxEntryBytes = 1000}, "limit"},
        {"total size",
         {{"a.png", mib}, {"b.png", mib}, {"c.png", mib}},
         {.maxTotalBytes = (5u << 20) / 2},
         "total"},
        {"entry count",
         {{"a", "1"}, {"b", "2"}, {"c/", ""}, {"d", "4"}},
         {.maxEntries = 3},
         "entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Out());
        fs::path zip = Archive(std::string(c.what) + ".zip", c.entries);
        ZipResult r = ExtractFlat(zip, Out(), c.limits);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(zip.string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
        // In "total size" the first two entries would fit, yet nothing may be written: the sums
        // are checked before the first file is made.
        EXPECT_TRUE(r.written.empty());
        EXPECT_TRUE(Listing(Out()).empty());
        ExpectNothingOutside();
    }
}

// Central directory walk: offset of the n-th entry's central and local headers.
struct Headers {
    // Byte offsets into the archive; `data` is the first byte of the entry's compressed data.
    size_t central, local, data;
};
Headers FindEntry(const std::string& zip, int n) {
    // Searches from the back because the end record is the last structure in a zip. The explicit
    // length takes just the four signature bytes.
    size_t eocd = zip.rfind(std::string("PK\5\6", 4));
    EXPECT_NE(eocd, std::string::npos);
    auto u16 = [&](size_t at) {
        // Without the uint8_t cast a byte of 0x80 or more could be sign-extended where char is
        // signed and spoil the sum.
        return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The end record stores the start of the central directory at offset 16.
    size_t at = u32(eocd + 16);
    // A central header is 46 fixed bytes plus name, extra field and comment, whose lengths are at
    // 28, 30 and 32. `n` must be below the number of entries; there is no check.
    for (int i = 0; i < n; ++i) at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    size_t local = u32(at + 42);
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // central one. With the 10-character name "second.bin" and no extra field, data starts at
    // local + 40.
    return {at, local, local + 30 + u16(local + 26) + u16(local + 28)};
}

void Put32(std::string& s, size_t at, uint32_t v) {
    // Least significant byte first: 1000 is 0x3e8 and becomes e8 03 00 00. It overwrites in place,
    // so the offsets found earlier stay valid.
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

TEST_F(ZipTest, FaultsWhileInflatingLeaveNoPartialFile) {
    fixtures::ExpectedErrors expected{"zip '"};
    std::string first = test::RandomBytes(100000, 2);
    std::string second = test::RandomBytes(300000, 3);
    fs::path good = Archive("good.zip", {{"first.bin", first}, {"second.bin", second}});
    std::string bytes = ReadFile(good);
    Headers h = FindEntry(bytes, 1);

    std::string liar = bytes;  // second entry declares 1000 bytes, holds 300000
    // The uncompressed size is at 24 in the central header and at 22 in the local one. Both are
    // changed so that they agree, and the excess shows once the data is inflated.
    Put32(liar, h.central + 24, 1000);
    Put32(liar, h.local + 22, 1000);
    std::string corrupt = bytes;  // second entry's data damaged mid-stream
    // XOR with a non-zero value changes each of the 100 bytes but no length, so the headers still
    // look right.
    for (size_t i = h.data + 150000; i < h.data + 150100; ++i) corrupt[i] ^= 0x5a;

    for (const auto& [what, data] : {std::pair{"liar", liar}, std::pair{"corrupt", corrupt}}) {
        SCOPED_TRACE(what);
        fs::remove_all(Out());
        fs::path zip = top_ / "arch" / (std::string(what) + ".zip");
        test::WriteFile(zip, data);
        ZipResult r = ExtractFlat(zip, Out());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(zip.string()), std::string::npos) << r.error;
        // Whatever is there under a real name is complete.
        for (const std::string& n : Listing(Out())) {
            // first.bin may stay or be gone after the failure, but if it is there it must be
            // whole.
            if (n == "first.bin") {
                EXPECT_EQ(ReadFile(Out() / n), first);
            } else {
                ADD_FAILURE() << "unexpected file " << n;
            }
        }
        EXPECT_NE(std::count(r.written.begin(), r.written.end(), "second.bin"), 1);
        ExpectNoPartial();
        ExpectNothingOutside();
    }
}

TEST_F(ZipTest, NotAZipIsAnErrorNamingIt) {
    fixtures::ExpectedErrors expected{"zip '"};
    fs::path good = Archive("good.zip", {{"a.bin", test::RandomBytes(50000, 4)},
                                         {"b.bin", test::RandomBytes(50000, 5)}});
    std::string bytes = ReadFile(good);
    fs::create_directories(top_ / "arch" / "folder.zip");
    // A case without data leaves its path alone: "missing.zip" does not exist and "folder.zip" is
    // a directory. "no-end.zip" loses just the last byte of the end record.
    struct Case {
        const char* name;
        std::optional<std::string> data;  // none: leave the path as it is
    } cases[] = {
        {"random.zip", test::RandomBytes(4096, 6)},
        {"empty.zip", ""},
        {"half.zip", bytes.substr(0, bytes.size() / 2)},
        {"no-end.zip", bytes.substr(0, bytes.size() - 1)},
        {"header-only.zip", bytes.substr(0, 30)},
        {"missing.zip", std::nullopt},
        {"folder.zip", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out());
        fs::path zip = top_ / "arch" / c.name;
        if (c.data) test::WriteFile(zip, *c.data);
        ZipResult r = ExtractFlat(zip, Out());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(zip.string()), std::string::npos) << r.error;
        // Holds whether the folder is empty or was not created at all, as Listing returns an empty
        // set for both.
        EXPECT_TRUE(Listing(Out()).empty());
        ExpectNothingOutside();
    }
}

}  // namespace
}  // namespace ih

// Data-folder and download files planted to break the readers: an outbox whose sequence
// would wrap, an outbox or an image that is a FIFO. Nothing blocks, wraps or is lost.
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "engine/net/analytics_outbox.h"
#include "engine/net/image_decode.h"
#include "engine/net/net_test_util.h"
#include "fixtures/log_capture.h"

namespace ih {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

std::vector<uint64_t> Seqs(const std::vector<OutboxEvent>& ev) {
    std::vector<uint64_t> out;
    for (const OutboxEvent& e : ev) out.push_back(e.seq);
    return out;
}

// The planted number is 2^64 - 1, where adding one gives 0 in a uint64_t. Loading drops that
// record, so numbering goes on from 7 and the new event gets 8.
TEST(HostileOutbox, ALastSequenceOf2To64Minus1NeverWrapsNewEventsToZero) {
    TempDir dir;
    const fs::path file = dir / kAnalyticsOutboxFile;
    test::WriteFile(file, "{\"seq\":7,\"event\":\"kept\",\"t\":1}\n"
                          "{\"seq\":18446744073709551615,\"event\":\"planted\",\"t\":1}\n");
    {
        AnalyticsOutbox box(file);
        EXPECT_EQ(Seqs(box.List()), (std::vector<uint64_t>{7}));
        ASSERT_TRUE(box.Append("next"));
        EXPECT_EQ(Seqs(box.List()), (std::vector<uint64_t>{7, 8}));
    }
    // Reading back matters here: an event numbered 0 after 7 would go backwards and be dropped on
    // this load.
    AnalyticsOutbox again(file);
    ASSERT_EQ(again.List().size(), 2u) << "the new event survives the next load";
    EXPECT_EQ(again.List()[1].event, "next");
    EXPECT_EQ(again.List()[1].seq, 8u);
}

// kMaxOutboxSeq itself is accepted on load but leaves no number for the next event. The append
// therefore renumbers what is waiting, so 5, the maximum and the new event become 1, 2 and 3 in
// the same order.
TEST(HostileOutbox, AtTheLastSequenceNumberTheWaitingEventsAreNumberedAfresh) {
    TempDir dir;
    const fs::path file = dir / kAnalyticsOutboxFile;
    test::WriteFile(file, "{\"seq\":5,\"event\":\"a\",\"t\":1}\n{\"seq\":" + std::to_string(kMaxOutboxSeq) +
                              ",\"event\":\"b\",\"t\":2}\n");
    {
        AnalyticsOutbox box(file);
        ASSERT_TRUE(box.Append("c"));
        const auto ev = box.List();
        EXPECT_EQ(Seqs(ev), (std::vector<uint64_t>{1, 2, 3}));
        EXPECT_EQ(ev[0].event, "a");
        EXPECT_EQ(ev[2].event, "c");
    }
    // The new numbers must be in the file as well, or the next load would meet the old maximum
    // again.
    std::vector<OutboxEvent> read;
    ASSERT_TRUE(ReadAnalyticsOutbox(file, read));
    EXPECT_EQ(Seqs(read), (std::vector<uint64_t>{1, 2, 3}));
}

// Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so a
// reader that simply opened the path would hang the test.
TEST(HostileOutbox, AFifoInPlaceOfTheOutboxIsRefusedAtOnceAndReplacedByAFile) {
    fixtures::ExpectedErrors expected{"analytics outbox"};
    TempDir dir;
    const fs::path file = dir / kAnalyticsOutboxFile;
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    std::vector<OutboxEvent> read;
    EXPECT_FALSE(ReadAnalyticsOutbox(file, read));
    {
        AnalyticsOutbox box(file);  // would block opening the FIFO
        EXPECT_TRUE(box.List().empty());
        EXPECT_TRUE(box.Append("first"));
    }
    // symlink_status does not follow links, so the path itself must now be a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    ASSERT_TRUE(ReadAnalyticsOutbox(file, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].event, "first");
}

TEST(HostileImage, AFifoOrALoopIsAnErrorNamingTheFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    // The relative target is the link's own name, so resolving it never ends and the system
    // reports a loop.
    fs::create_symlink("loop.png", dir / "loop.png");
    std::string error;
    EXPECT_FALSE(LoadImageFile(dir / "pipe.png", &error));
    EXPECT_EQ(error, "'" + (dir / "pipe.png").string() + "': not a regular file (a FIFO)");
    EXPECT_FALSE(LoadImageFile(dir / "loop.png", &error));
    EXPECT_NE(error.find("a symlink loop"), std::string::npos) << error;
}

}  // namespace
}  // namespace ih

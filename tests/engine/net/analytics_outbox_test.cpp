/*
 * Exercises a file-backed event queue on its own, then the uploader that drains it over HTTP. The
 * queue tests append events and open further boxes on the same path, so the file is checked as
 * well as memory. The uploader tests fill a box, point an uploader at a handler on a local server
 * and wait until the box empties or a counter moves. Handlers run on the server's threads: they
 * touch the recorded bodies, types and failure flag under one mutex, while the stall counter and
 * quit flag are atomics. The box is declared before its uploader, so the uploader is destroyed
 * first.
 */
#include "engine/net/analytics_outbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/net/net_test_util.h"

namespace ih {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using test::WaitFor;

std::vector<std::string> Events(const AnalyticsOutbox& box) {
    std::vector<std::string> out;
    for (const OutboxEvent& e : box.List()) out.push_back(e.event);
    return out;
}

std::vector<uint64_t> Seqs(const AnalyticsOutbox& box) {
    std::vector<uint64_t> out;
    for (const OutboxEvent& e : box.List()) out.push_back(e.seq);
    return out;
}

// getline strips the newline and also returns a last line that has none, so a torn tail counts as
// a line, while a file ending in a newline yields no extra empty one.
std::vector<std::string> FileLines(const fs::path& p) {
    std::istringstream in(test::ReadFile(p));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

using Strings = std::vector<std::string>;
using Seq = std::vector<uint64_t>;

// Numbering starts at 1 and carries on from the file: four events take 1 to 4, so the first append
// after reopening must get 5.
TEST(AnalyticsOutbox, KeepsOrderAcrossReopen) {
    TempDir dir;
    fs::path file = dir / "data" / kAnalyticsOutboxFile;
    // The newline has to be escaped in the file; written raw, it would split this record and break
    // the count of four lines below.
    const std::string odd = "quote\" newline\n tab\t";
    {
        // The inner scope destroys this box before the file is read, so the checks after it see
        // only what was persisted.
        AnalyticsOutbox box(file);
        for (const char* e : {"start", "level_1", "quit"}) EXPECT_TRUE(box.Append(e));
        EXPECT_TRUE(box.Append(odd));
        EXPECT_EQ(Events(box), (Strings{"start", "level_1", "quit", odd}));
        EXPECT_EQ(Seqs(box), (Seq{1, 2, 3, 4}));
    }
    // One JSON object per line, fields as documented.
    std::vector<std::string> lines = FileLines(file);
    ASSERT_EQ(lines.size(), 4u);
    auto j = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(j["seq"], 2);
    EXPECT_EQ(j["event"], "level_1");
    EXPECT_TRUE(j["t"].is_number_integer());
    // An exact count, so adding a field to the record fails here.
    EXPECT_EQ(j.size(), 3u);

    AnalyticsOutbox again(file);
    EXPECT_EQ(Events(again), (Strings{"start", "level_1", "quit", odd}));
    again.Append("next");
    EXPECT_EQ(again.List().back().seq, 5u);
}

// Every tail follows two good records numbered 1 and 2. Loading must keep those two, drop the tail
// and give the next append number 3, even where the dropped record claimed 3 itself.
TEST(AnalyticsOutbox, DamagedLinesDroppedOnLoad) {
    const std::string tails[] = {
        R"({"seq":3,"event":"to)",                 // torn: no newline
        "{\"seq\":3,\"event\":\"torn\",\"t\":5}",  // complete object, newline never made it
        "garbage\n",                               // not JSON
        "{\"seq\":3,\"event\":\"x\"}\n",           // a field missing
        "{\"seq\":1,\"event\":\"x\",\"t\":5}\n",   // seq going backwards
    };
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        TempDir dir;
        fs::path file = dir / kAnalyticsOutboxFile;
        {
            AnalyticsOutbox box(file);
            box.Append("a");
            box.Append("b");
        }
        // The temporary stream flushes and closes at the end of this statement, so the box opened
        // below sees the whole tail.
        std::ofstream(file, std::ios::binary | std::ios::app) << tail;
        // Must exist before the box is opened, because the drop is logged while loading.
        test::LogCapture log;
        AnalyticsOutbox box(file);
        EXPECT_EQ(Events(box), (Strings{"a", "b"}));
        EXPECT_GE(log.Count("dropped"), 1);
        box.Append("c");
        EXPECT_EQ(Seqs(box), (Seq{1, 2, 3}));
        // The file was repaired: every line parses, none glued to a torn one.
        std::vector<std::string> lines = FileLines(file);
        // Both checks are needed: the count catches a damaged line left standing on its own, and
        // the parse catches "c" joined to an unterminated tail, which would still give three
        // lines.
        ASSERT_EQ(lines.size(), 3u);
        for (const std::string& l : lines) EXPECT_TRUE(nlohmann::json::accept(l)) << l;
        AnalyticsOutbox reread(file);
        EXPECT_EQ(Events(reread), (Strings{"a", "b", "c"}));
    }
}

// With room for 5, 40 appends push out 1 to 35 and leave 36 to 40. Numbers of dropped events are
// not reused.
TEST(AnalyticsOutbox, BoundDropsOldestAndSaysSoOnce) {
    TempDir dir;
    fs::path file = dir / kAnalyticsOutboxFile;
    test::LogCapture log;
    {
        AnalyticsOutbox box(file, 5);
        for (int i = 1; i <= 40; ++i) box.Append("e" + std::to_string(i));
        EXPECT_EQ(Seqs(box), (Seq{36, 37, 38, 39, 40}));
    }
    // 35 events were dropped, yet the message appears once and not per event.
    EXPECT_EQ(log.Count("full"), 1);
    AnalyticsOutbox again(file, 5);
    EXPECT_EQ(Events(again), (Strings{"e36", "e37", "e38", "e39", "e40"}));
    // The limit also applies on load: of the five stored events a box of two keeps the newest, 39
    // and 40.
    AnalyticsOutbox smaller(file, 2);
    EXPECT_EQ(Events(smaller), (Strings{"e39", "e40"}));
}

// Names run from e0 to e4 but sequence numbers from 1 to 5. The bound is inclusive, so
// RemoveUpTo(3) leaves 4 and 5.
TEST(AnalyticsOutbox, RemoveUpToAndClearAreDurable) {
    TempDir dir;
    fs::path file = dir / kAnalyticsOutboxFile;
    AnalyticsOutbox box(file);
    for (int i = 0; i < 5; ++i) box.Append("e" + std::to_string(i));
    EXPECT_TRUE(box.RemoveUpTo(3));
    EXPECT_EQ(Seqs(box), (Seq{4, 5}));
    // Opens the file a second time while the first box is still alive, so the removal must be on
    // disk by the time RemoveUpTo returns, not only after the destructor.
    EXPECT_EQ(Seqs(AnalyticsOutbox(file)), (Seq{4, 5}));
    EXPECT_EQ(box.Oldest(1).size(), 1u);
    EXPECT_EQ(box.Oldest(1)[0].seq, 4u);
    box.Append("after");  // appends still reach the rewritten file
    EXPECT_EQ(Seqs(AnalyticsOutbox(file)), (Seq{4, 5, 6}));
    EXPECT_TRUE(box.Clear());
    EXPECT_EQ(box.Size(), 0u);
    EXPECT_EQ(AnalyticsOutbox(file).Size(), 0u);
    box.Append("fresh");
    // Clear empties the box without resetting the numbering: the last event was 6, so this one is
    // 7.
    EXPECT_EQ(Seqs(box), (Seq{7}));
    EXPECT_FALSE(fs::exists(dir / (std::string(kAnalyticsOutboxFile) + ".tmp")));
}

// An outbox whose folder cannot be written: one error however many events, every event kept
// in memory, and all of them in the file once the folder works again.
void ExpectKeptUntilWritable(const fs::path& folder, const std::function<void()>& unblock) {
    const fs::path file = folder / kAnalyticsOutboxFile;
    test::LogCapture log;
    // Set before the box is built, so that an error logged during opening is expected too.
    log.ExpectErrors();  // the one error counted below
    AnalyticsOutbox box(file);
    // False means the event did not reach the file; it is still queued in memory, as the next
    // check shows.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(box.Append("e" + std::to_string(i)));
    EXPECT_EQ(Events(box), (Strings{"e1", "e2", "e3", "e4", "e5"}));
    EXPECT_EQ(log.Count("[error]"), 1);
    unblock();
    // The first append that can write also brings the five held events to disk, ahead of e6, which
    // is why the file later reads 1 to 7 in order.
    EXPECT_TRUE(box.Append("e6"));
    EXPECT_TRUE(box.Append("e7"));
    EXPECT_EQ(log.Count("[error]"), 1);
    EXPECT_EQ(log.Count("written again"), 1);
    AnalyticsOutbox reread(file);
    EXPECT_EQ(Events(reread), (Strings{"e1", "e2", "e3", "e4", "e5", "e6", "e7"}));
    EXPECT_EQ(Seqs(reread), (Seq{1, 2, 3, 4, 5, 6, 7}));
}

// A regular file occupies the folder's name, so the outbox path cannot be created whatever the
// user's permissions. Unblocking swaps it for a real directory.
TEST(AnalyticsOutbox, FileWhereTheFolderShouldBe) {
    TempDir dir;
    const fs::path folder = dir / "data";
    test::WriteFile(folder, "not a folder");
    ExpectKeptUntilWritable(folder, [&] {
        fs::remove(folder);
        fs::create_directories(folder);
    });
}

TEST(AnalyticsOutbox, ReadOnlyFolder) {
    TempDir dir;
    const fs::path folder = dir / "data";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0555);
    // Root passes permission checks despite mode 0555, so the append would succeed and the
    // scenario could not arise.
    if (::access(folder.c_str(), W_OK) == 0) {
        ::chmod(folder.c_str(), 0755);
        GTEST_SKIP() << "the folder stays writable for this user (root)";
    }
    ExpectKeptUntilWritable(folder, [&] { ::chmod(folder.c_str(), 0755); });
}

// Four threads with 50 appends each give 200 events. Comparing every number with its index finds
// lost, duplicated and misordered records in one pass.
TEST(AnalyticsOutbox, ConcurrentAppendsAllKept) {
    TempDir dir;
    fs::path file = dir / kAnalyticsOutboxFile;
    {
        AnalyticsOutbox box(file);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&box, t] {
                for (int i = 0; i < 50; ++i) box.Append("t" + std::to_string(t));
            });
        // The threads hold a reference to the box, so they must finish before it is counted and
        // destroyed.
        for (auto& th : threads) th.join();
        EXPECT_EQ(box.Size(), 200u);
    }
    AnalyticsOutbox again(file);
    std::vector<uint64_t> seqs = Seqs(again);
    ASSERT_EQ(seqs.size(), 200u);
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], i + 1);
}

// --- Uploader against a real local server ---

class UploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server().Post("/collect",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  std::lock_guard lock(mu_);
                                  types_.push_back(req.get_header_value("Content-Type"));
                                  // A failing reply returns before the body is stored, so
                                  // Received() lists only accepted events, though the content type
                                  // is recorded for every attempt.
                                  if (failing_) {
                                      ++failed_;
                                      res.status = 500;
                                      return;
                                  }
                                  bodies_.push_back(nlohmann::json::parse(req.body));
                              });
        server_.server().Post("/stall", [this](const httplib::Request&, httplib::Response&) {
            ++stalled_;
            // Holds the request for about 10 s at most (2000 sleeps of 5 ms), or until quit_ is
            // set.
            for (int i = 0; i < 2000 && !quit_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        server_.Start();
    }
    void TearDown() override {
        // Set before Stop so that a handler still looping in /stall can return early instead of
        // using up its 10 s.
        quit_ = true;
        server_.Stop();
    }
    // Short retry and polling waits keep the tests quick; only the batch size differs between
    // them.
    static UploaderOptions Fast(size_t batch) {
        UploaderOptions o;
        o.batchSize = batch;
        o.retryMin = 0.01;
        o.retryMax = 0.05;
        o.idlePoll = 0.01;
        return o;
    }
    // Every seq the server accepted, in arrival order.
    std::vector<uint64_t> Received() {
        std::lock_guard lock(mu_);
        std::vector<uint64_t> out;
        for (const auto& body : bodies_)
            for (const auto& e : body) out.push_back(e["seq"].get<uint64_t>());
        return out;
    }

    TempDir dir_;
    test::LocalServer server_;
    std::mutex mu_;
    std::vector<nlohmann::json> bodies_;
    std::vector<std::string> types_;
    // Read by handlers under mu_, so a test must hold mu_ to change it once the uploader is
    // running.
    bool failing_ = false;
    int failed_ = 0;
    std::atomic<int> stalled_{0};
    std::atomic<bool> quit_{false};
};

// Seven events in batches of three make three posts, of 3, 3 and 1 events.
TEST_F(UploaderTest, PostsBatchesAndRemovesThem) {
    AnalyticsOutbox box(dir_ / kAnalyticsOutboxFile);
    for (int i = 1; i <= 7; ++i) box.Append("e" + std::to_string(i));
    AnalyticsUploader up(box, Fast(3));
    ASSERT_TRUE(up.SetUrl(server_.Url("/collect")));
    ASSERT_TRUE(WaitFor([&] { return box.Size() == 0; }));
    EXPECT_EQ(Received(), (Seq{1, 2, 3, 4, 5, 6, 7}));
    // Held to the end of the test. Received() locks the same non-recursive mutex, so it has to be
    // called before this line.
    std::lock_guard lock(mu_);
    ASSERT_EQ(bodies_.size(), 3u);
    EXPECT_EQ(bodies_[0].size(), 3u);
    EXPECT_EQ(bodies_[2].size(), 1u);
    EXPECT_EQ(bodies_[2][0]["event"], "e7");
    EXPECT_EQ(bodies_[2][0].size(), 3u);  // seq, event, t and nothing else
    EXPECT_EQ(types_[0], "application/json");
    EXPECT_EQ(AnalyticsOutbox(dir_ / kAnalyticsOutboxFile).Size(), 0u);
}

TEST_F(UploaderTest, KeepsEventsWhileServerFailsThenDelivers) {
    failing_ = true;
    AnalyticsOutbox box(dir_ / kAnalyticsOutboxFile);
    for (int i = 1; i <= 4; ++i) box.Append("e" + std::to_string(i));
    AnalyticsUploader up(box, Fast(10));
    ASSERT_TRUE(up.SetUrl(server_.Url("/collect")));
    // Three failures show that the uploader keeps retrying; the box must still hold all four
    // events afterwards.
    ASSERT_TRUE(WaitFor([&] { return up.GetStats().failures >= 3; }));
    EXPECT_EQ(box.Size(), 4u);
    box.Append("e5");  // arrives while failing
    {
        std::lock_guard lock(mu_);
        failing_ = false;
    }
    ASSERT_TRUE(WaitFor([&] { return box.Size() == 0; }));
    // Failed attempts add nothing to the list, so this shows each event accepted exactly once and
    // in order, including the one added during the outage.
    EXPECT_EQ(Received(), (Seq{1, 2, 3, 4, 5}));
}

TEST_F(UploaderTest, OnlyWebAddresses) {
    AnalyticsOutbox box(dir_ / kAnalyticsOutboxFile);
    box.Append("e");
    AnalyticsUploader up(box, Fast(10));
    EXPECT_FALSE(up.SetUrl("file:///tmp/upload"));
    // Names the running server's own port, so the scheme is the only reason to refuse it.
    EXPECT_FALSE(up.SetUrl("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/collect"));
    EXPECT_TRUE(up.SetUrl(""));  // pause
    EXPECT_EQ(box.Size(), 1u);
}

TEST_F(UploaderTest, StopsWhileAPostIsInFlight) {
    AnalyticsOutbox box(dir_ / kAnalyticsOutboxFile);
    box.Append("e");
    {
        AnalyticsUploader up(box, Fast(10));
        up.SetUrl(server_.Url("/stall"));
        // Waits until the handler has been entered, so the uploader is destroyed during a real
        // transfer.
        ASSERT_TRUE(WaitFor([&] { return stalled_ == 1; }));
    }  // must not wait for the 30 s transfer timeout
    // The post was never answered, so its event has to stay queued.
    EXPECT_EQ(box.Size(), 1u);
}

}  // namespace
}  // namespace ih

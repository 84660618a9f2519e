/*
 * Runs the analytics SDK inside a World on a temporary data folder and checks where design events
 * end up. SendDesignEvent puts an event in the trace and in an outbox backed by a file. Once the
 * SDK is initialised with a usable upload address, an uploader posts the waiting events to a local
 * HTTP collector, and they leave the outbox after it accepts them. A restart is played by
 * destroying one run and opening another on the same folder. The list and clear commands work on
 * that folder directly, with no World.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/sdk/analytics_cli.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/sdk_types.h"
#include "engine/net/net_test_util.h"
#include "engine/runtime/device.h"
#include "engine/runtime/trace.h"
#include "fixtures/log_capture.h"

namespace {

using namespace ih;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// TheSecretKeyNeverLeaves searches what a run writes for these texts, so they must be distinctive
// enough not to turn up there by chance.
const char* kSecret = "s3cret-Key-4f9c";
const char* kGameKey = "game-Key-77aa";

// One run of the game on a data folder.
class SdkAnalyticsRun {
public:
    SdkAnalyticsRun(const fs::path& data, const std::string& uploadUrl = "") {
        RegisterSdkTypes();
        trace = world.AddSystem<Trace>(nullptr, true);
        Settings s;
        s.Set({{"analytics",
                {{"gameKey", kGameKey}, {"secretKey", kSecret}, {"uploadUrl", uploadUrl}}}});
        world.AddSystem<Device>(data, s);
        sdk = AnalyticsSdk::Of(world);
        // Set before a test calls InitializeFromSettings, so the values are in place when an
        // uploader starts. Small waits keep the tests that need repeated failures short.
        sdk->uploaderOptions.retryMin = 0.01;
        sdk->uploaderOptions.retryMax = 0.05;
        sdk->uploaderOptions.idlePoll = 0.01;
    }
    Strings Traced() const {
        Strings out;
        // Each trace line must carry an "ev" key: the line is const here, so operator[] cannot add
        // a missing one as it would on a mutable object.
        for (const auto& l : trace->lines())
            if (l["ev"] == "analytics") out.push_back(l["event"].get<std::string>());
        return out;
    }
    // An empty result means either an empty outbox or no outbox at all; tests that care check
    // outbox() itself.
    Strings Waiting() {
        Strings out;
        if (sdk->outbox())
            for (const OutboxEvent& e : sdk->outbox()->List()) out.push_back(e.event);
        return out;
    }
    std::string TraceText() const {
        std::string all;
        for (const auto& l : trace->lines()) all += l.dump() + "\n";
        return all;
    }

    // The two pointers below refer to objects that live in this World, so they are valid only as
    // long as the run is.
    World world;
    Trace* trace;
    AnalyticsSdk* sdk;
};

// A local collector that answers with `status` and keeps what it was sent.
class Collector {
public:
    explicit Collector(int status) : status_(status) {
        server_.server().Post("/events",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  // The handler runs on a server thread while the test thread
                                  // reads the same fields, hence the lock here and in each reader.
                                  std::lock_guard lock(mu_);
                                  requests_.push_back(req.body);
                                  // Headers are kept as well as bodies so that a key sent in a
                                  // header would be found by Everything().
                                  for (const auto& h : req.headers)
                                      headers_ += h.first + ": " + h.second + "\n";
                                  res.status = status_;
                              });
        // Started only after the handler is registered, so the first request already finds it.
        server_.Start();
    }
    std::string Url() const { return server_.Url("/events"); }
    // Counts what arrived, whatever status was answered, so retries of a refused batch count too.
    size_t Requests() {
        std::lock_guard lock(mu_);
        return requests_.size();
    }
    // The events of every request, in arrival order.
    Strings Events() {
        // Each body must be a JSON array of objects with an "event" text; anything else throws
        // here. A batch sent twice is listed twice, which lets a test notice duplicates.
        std::lock_guard lock(mu_);
        Strings out;
        for (const auto& body : requests_)
            for (const auto& e : nlohmann::json::parse(body)) out.push_back(e["event"]);
        return out;
    }
    std::string Everything() {
        std::lock_guard lock(mu_);
        std::string all = headers_;
        for (const auto& b : requests_) all += b;
        return all;
    }

private:
    int status_;
    std::mutex mu_;
    Strings requests_;
    std::string headers_;
    // Declared last and so destroyed first, while the mutex and strings its handler uses still
    // exist.
    test::LocalServer server_;
};

TEST(SdkAnalytics, EventsReachTheOutboxInOrderAreTracedAndSurviveARestart) {
    test::TempDir dir;
    {
        // The block ends this run before the next one opens the same folder, so the second run can
        // know the events only from disk.
        SdkAnalyticsRun run(dir.path());
        run.sdk->InitializeFromSettings();
        for (const char* e : {"UserStarted_Gameplay", "Mission Start : Base", "Mission End:Base"})
            run.sdk->SendDesignEvent(e);
        EXPECT_EQ(run.Traced(),
                  (Strings{"UserStarted_Gameplay", "Mission Start : Base", "Mission End:Base"}));
        EXPECT_EQ(run.Waiting(), run.Traced());
        EXPECT_EQ(run.sdk->uploader(), nullptr);  // no upload address: they wait
    }
    SdkAnalyticsRun again(dir.path());
    again.sdk->InitializeFromSettings();
    again.sdk->SendDesignEvent("Slider Button Pressed");
    EXPECT_EQ(again.Waiting(), (Strings{"UserStarted_Gameplay", "Mission Start : Base",
                                        "Mission End:Base", "Slider Button Pressed"}));
    // Numbering goes on across the restart: the first run used 1 to 3, so the new event gets 4.
    EXPECT_EQ(again.sdk->outbox()->List().back().seq, 4u);
    // The trace belongs to one run, so the three restored events are not traced again.
    EXPECT_EQ(again.Traced(), Strings{"Slider Button Pressed"});
}

TEST(SdkAnalytics, EventsBeforeInitializeAreKeptAndEmptyOnesRefused) {
    test::TempDir dir;
    test::LogCapture log;
    SdkAnalyticsRun run(dir.path());
    run.sdk->SendDesignEvent("early");
    run.sdk->SendDesignEvent("");
    // The empty event is refused with one log line and, as the checks below show, reaches neither
    // the outbox nor the trace.
    EXPECT_EQ(log.Count("needs an identifier"), 1u);
    run.sdk->InitializeFromSettings();
    EXPECT_EQ(run.Waiting(), Strings{"early"});
    // Exactly one entry: initialising does not trace the early event a second time.
    EXPECT_EQ(run.Traced(), Strings{"early"});
}

TEST(SdkAnalytics, UploadsToTheAddressAndRemovesWhatWasAccepted) {
    test::TempDir dir;
    Collector collector(200);
    {
        SdkAnalyticsRun run(dir.path(), collector.Url());
        run.sdk->SendDesignEvent("before");
        run.sdk->InitializeFromSettings();
        ASSERT_NE(run.sdk->uploader(), nullptr);
        for (int i = 1; i <= 5; ++i) run.sdk->SendDesignEvent("e" + std::to_string(i));
        // The collector stores a body before it answers, so once the outbox is empty Events()
        // already holds everything that was accepted.
        ASSERT_TRUE(test::WaitFor([&] { return run.sdk->outbox()->Size() == 0; }));
        EXPECT_EQ(collector.Events(), (Strings{"before", "e1", "e2", "e3", "e4", "e5"}));
    }
    // Gone from the file too: a restart finds nothing to send.
    SdkAnalyticsRun later(dir.path());
    // This run has no upload address, so its event stays put; any leftover of the six uploaded
    // ones would be listed before it.
    later.sdk->SendDesignEvent("next");
    EXPECT_EQ(later.Waiting(), Strings{"next"});
}

TEST(SdkAnalytics, KeepsEventsWhenTheServerFails) {
    test::TempDir dir;
    Collector collector(500);
    {
        SdkAnalyticsRun run(dir.path(), collector.Url());
        run.sdk->InitializeFromSettings();
        run.sdk->SendDesignEvent("a");
        run.sdk->SendDesignEvent("b");
        // Waiting for a second failure shows that the batch was tried again and still kept, not
        // just that the first attempt failed.
        ASSERT_TRUE(test::WaitFor([&] { return run.sdk->uploader()->GetStats().failures >= 2; }));
        EXPECT_EQ(run.Waiting(), (Strings{"a", "b"}));
        EXPECT_EQ(run.sdk->uploader()->GetStats().batchesSent, 0u);
    }
    SdkAnalyticsRun later(dir.path());
    // Sending alone is enough to load the stored events; this run is never initialised.
    later.sdk->SendDesignEvent("c");
    EXPECT_EQ(later.Waiting(), (Strings{"a", "b", "c"}));
}

TEST(SdkAnalytics, TheSecretKeyNeverLeaves) {
    test::TempDir dir;
    Collector collector(500);  // failures log warnings too
    test::LogCapture log;
    // Every way of initialising: uploading, no address, a refused address.
    for (const std::string& url :
         {collector.Url(), std::string(), std::string("ftp://example.invalid/")}) {
        SCOPED_TRACE(url);
        SdkAnalyticsRun run(dir.path(), url);
        run.sdk->InitializeFromSettings();
        // The repeated call is made on purpose, so that whatever it logs is searched for the keys
        // too.
        run.sdk->InitializeFromSettings();
        run.sdk->SendDesignEvent("one");
        run.sdk->SendDesignEvent("");
        // Only the collector's address gives an uploader; the empty one and the ftp one leave it
        // null.
        EXPECT_EQ(run.sdk->uploader() != nullptr, url == collector.Url());
        if (run.sdk->uploader()) {
            // The count runs over the whole test, but only the first pass uploads, so two requests
            // mean one attempt and one retry.
            ASSERT_TRUE(test::WaitFor([&] { return collector.Requests() >= 2; }));
        }
        const std::string trace = run.TraceText();
        // Finding the event first proves the searched text is not empty; otherwise the two checks
        // below would pass on nothing. The outbox and upload checks do the same.
        EXPECT_NE(trace.find("one"), std::string::npos);
        EXPECT_EQ(trace.find(kSecret), std::string::npos) << trace;
        EXPECT_EQ(trace.find(kGameKey), std::string::npos) << trace;
    }
    Strings lines = log.Lines();
    EXPECT_GE(log.Count("analytics"), 3u);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find(kSecret), std::string::npos) << l;
        EXPECT_EQ(l.find(kGameKey), std::string::npos) << l;
    }
    // The three runs share one folder and the collector refuses everything, so the events are
    // still in the file.
    const std::string outbox = test::ReadFile(dir / kAnalyticsOutboxFile);
    EXPECT_NE(outbox.find("one"), std::string::npos);
    EXPECT_EQ(outbox.find(kSecret), std::string::npos);
    EXPECT_EQ(outbox.find(kGameKey), std::string::npos);
    const std::string sent = collector.Everything();
    EXPECT_NE(sent.find("one"), std::string::npos);
    // Only the secret key is ruled out in the upload; the game key is not checked here.
    EXPECT_EQ(sent.find(kSecret), std::string::npos);
}

TEST(SdkAnalytics, InitializingTwiceIsHarmless) {
    test::TempDir dir;
    Collector collector(200);
    SdkAnalyticsRun run(dir.path(), collector.Url());
    run.sdk->InitializeFromSettings();
    AnalyticsUploader* first = run.sdk->uploader();
    run.sdk->InitializeFromSettings();
    // The same pointer means the running uploader was kept, not replaced.
    EXPECT_EQ(run.sdk->uploader(), first);
    EXPECT_TRUE(run.sdk->initialized());
    run.sdk->SendDesignEvent("x");
    ASSERT_TRUE(test::WaitFor([&] { return run.sdk->outbox()->Size() == 0; }));
    // One "x" also shows that the second initialisation did not cause a double upload.
    EXPECT_EQ(collector.Events(), Strings{"x"});
    // One per game: a second one placed in a scene removes itself.
    Ref<AnalyticsSdk> second = run.world.CreateEntity("Scene")->AddComponent<AnalyticsSdk>();
    // After this frame the extra component is gone and its Ref tests false, while Of() still
    // returns the first one.
    run.world.RunFrame(1 / 60.f);
    EXPECT_FALSE(second);
    EXPECT_EQ(AnalyticsSdk::Of(run.world), run.sdk);
    EXPECT_TRUE(run.world.IsPersistent(run.sdk->entity()));
}

TEST(SdkAnalytics, TheCommandListsAndClearsTheOutbox) {
    fixtures::ExpectedErrors expected{"is not a folder", "is not a file"};
    test::TempDir dir;
    {
        SdkAnalyticsRun run(dir.path());
        run.sdk->SendDesignEvent("first");
        // The listing is read back line by line, so a newline inside an event must come out
        // escaped or the parse below would fail.
        run.sdk->SendDesignEvent("quote\" and\nnewline");
    }
    std::ostringstream out;
    EXPECT_EQ(ListAnalyticsOutbox(dir.path(), out), 0);
    std::istringstream in(out.str());
    Strings events;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j.size(), 3u);
        events.push_back(j["event"]);
    }
    EXPECT_EQ(events, (Strings{"first", "quote\" and\nnewline"}));

    EXPECT_EQ(ClearAnalyticsOutbox(dir.path()), 0);
    std::ostringstream empty;
    EXPECT_EQ(ListAnalyticsOutbox(dir.path(), empty), 0);
    // An empty outbox is a success with no output, not an error.
    EXPECT_EQ(empty.str(), "");

    // A folder that does not exist: nothing to list or clear, and it is not created.
    const fs::path none = dir / "nowhere";
    EXPECT_EQ(ListAnalyticsOutbox(none, empty), 0);
    EXPECT_EQ(ClearAnalyticsOutbox(none), 0);
    EXPECT_FALSE(fs::exists(none));
    // A file where the folder should be, or a folder where the outbox should be: an error.
    test::LogCapture log;
    test::WriteFile(dir / "file", "x");
    EXPECT_EQ(ListAnalyticsOutbox(dir / "file", empty), 1);
    fs::create_directories(dir / "odd" / kAnalyticsOutboxFile);
    EXPECT_EQ(ClearAnalyticsOutbox(dir / "odd"), 1);
    // One log line for each of the two failing calls; the missing folder above logged none, as
    // this capture started after it.
    EXPECT_EQ(log.Count("analytics:"), 2u);
}

TEST(SdkAnalytics, ListingLeavesTheOutboxFileAsItWas) {
    // Builds one stored record, for example {"seq":2,"event":"e2","t":1} for 2, ending in a
    // newline.
    auto line = [](int seq) {
        return "{\"seq\":" + std::to_string(seq) + ",\"event\":\"e" + std::to_string(seq) +
               "\",\"t\":1}\n";
    };
    // Five records over the bound: the listing keeps the newest 10000, so it starts at e6 and ends
    // at e10005.
    std::string many;
    for (int i = 1; i <= 10005; ++i) many += line(i);
    struct Case {
        const char* what;
        std::string file;
        size_t count;
        std::string first, last;
    } cases[] = {
        {"a torn last line", line(1) + line(2) + R"({"seq":3,"event":"to)", 2, "e1", "e2"},
        {"a damaged line inside", line(1) + "garbage\n" + line(2), 2, "e1", "e2"},
        {"more than the bound", many, 10000, "e6", "e10005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path file = dir / kAnalyticsOutboxFile;
        test::WriteFile(file, c.file);
        std::ostringstream out;
        EXPECT_EQ(ListAnalyticsOutbox(dir.path(), out), 0);
        Strings events;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) events.push_back(nlohmann::json::parse(l)["event"]);
        // Must stop the test on a mismatch, because front() and back() are undefined on an empty
        // vector.
        ASSERT_EQ(events.size(), c.count);
        EXPECT_EQ(events.front(), c.first);
        EXPECT_EQ(events.back(), c.last);
        // The torn tail, the damaged line and the five oldest records are left out of the listing
        // but must stay in the file byte for byte.
        EXPECT_EQ(test::ReadFile(file), c.file) << "listing changed the file";
        // Nothing else may appear in the folder either, such as a temporary file.
        EXPECT_EQ(test::Listing(dir.path()), std::set<std::string>{kAnalyticsOutboxFile});
    }
}

TEST(SdkAnalytics, WithoutADataFolderEventsAreTracedOnly) {
    test::LogCapture log;
    // No Device is added, so the SDK has no folder for an outbox. The lack is logged once, not
    // once per event.
    World world;
    Trace* trace = world.AddSystem<Trace>(nullptr, true);
    AnalyticsSdk* sdk = AnalyticsSdk::Of(world);
    sdk->InitializeFromSettings();
    sdk->SendDesignEvent("a");
    sdk->SendDesignEvent("b");
    EXPECT_EQ(sdk->outbox(), nullptr);
    EXPECT_EQ(log.Count("no data folder"), 1u);
    EXPECT_EQ(trace->lines().back()["event"], "b");
}

}  // namespace

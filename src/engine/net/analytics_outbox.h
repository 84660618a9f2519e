#pragma once
// Analytics events waiting to be sent, kept durably in one file of the data folder, and the
// background thread that sends them.
//
// The file holds one JSON object a line, oldest first:
//   {"seq":12,"event":"level_start","t":1718000000123}
// seq grows by one per event and continues after the highest found on load; t is the Unix
// time in milliseconds. Append writes the whole line with one write() and fsyncs, so a crash
// leaves at most a torn last line; loading drops such a line (and any line that does not
// parse) with a warning and rewrites the file. Removals rewrite the file atomically (temp file
// + rename). Only event ids are stored: never keys or player data. While the file cannot be
// written (an unwritable data folder) events stay in memory, the failure is logged once, and
// every later write tries again.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/net/http_client.h"

namespace ih {

inline constexpr const char* kAnalyticsOutboxFile = "analytics-outbox.jsonl";
// The highest seq a line may carry (2^53-1, exact as a double for any receiver); a line above
// it is unreadable, so the next number never wraps to 0.
inline constexpr uint64_t kMaxOutboxSeq = (uint64_t(1) << 53) - 1;

struct OutboxEvent {
    uint64_t seq = 0;
    std::string event;
    int64_t t = 0;  // Unix time, milliseconds
};

// The events of `file` as an outbox opened on it would hold them (damaged lines skipped, the
// oldest past `maxEvents` left out), without writing anything. No file is no events; false
// (logged) when it cannot be read.
bool ReadAnalyticsOutbox(const std::filesystem::path& file, std::vector<OutboxEvent>& out,
                         size_t maxEvents = 10000);

// Thread-safe: the main thread appends while the uploader reads and removes.
class AnalyticsOutbox {
public:
    // Loads `file` (usually dataFolder / kAnalyticsOutboxFile), creating its folder. Past
    // `maxEvents` the oldest events are dropped.
    explicit AnalyticsOutbox(std::filesystem::path file, size_t maxEvents = 10000);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    // Returns false when the line could not be made durable; the event is still kept in memory
    // and written with the next successful write.
    bool Append(std::string_view eventId);
    std::vector<OutboxEvent> List() const;
    // The oldest `max` events.
    std::vector<OutboxEvent> Oldest(size_t max) const;
    size_t Size() const;
    bool Clear();
    // Removes every event with seq <= `seq`.
    bool RemoveUpTo(uint64_t seq);
    const std::filesystem::path& File() const { return file_; }

private:
    void Load();
    bool Rewrite();  // expects mu_ held
    void OpenForAppend();
    void Trim();
    void Failed(const char* what, int err);  // expects mu_ held
    void Wrote();

    std::filesystem::path file_;
    size_t maxEvents_;
    mutable std::mutex mu_;
    std::deque<OutboxEvent> events_;
    uint64_t nextSeq_ = 1;
    int fd_ = -1;
    uint64_t fileBytes_ = 0;  // what the file holds, so a failed append can be cut off
    size_t fileLines_ = 0;    // may exceed events_ until the next rewrite
    bool dirty_ = false;      // memory holds events the file lacks
    bool warnedFull_ = false;
    bool failing_ = false;    // the last write failed and was logged
};

struct UploaderOptions {
    size_t batchSize = 100;
    double retryMin = 1, retryMax = 60;  // seconds; doubles after each failed batch
    double idlePoll = 5;                 // seconds between looks at an empty outbox
    HttpOptions http;
};

// POSTs the outbox, oldest first, as JSON arrays of the objects above. A batch is removed on a
// 2xx answer and kept otherwise, to be sent again after the back-off: delivery is at least
// once, and seq lets the receiver drop repeats.
class AnalyticsUploader {
public:
    AnalyticsUploader(AnalyticsOutbox& outbox, UploaderOptions opts = {});
    // Stops at once, aborting a POST in flight (that batch stays in the outbox).
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // An http(s) address to upload to, or empty to pause. Anything else is refused (false,
    // logged) and changes nothing.
    bool SetUrl(std::string url);
    // Looks at the outbox now instead of after idlePoll (e.g. after an Append).
    void Kick();

    struct Stats {
        uint64_t batchesSent = 0;
        uint64_t failures = 0;
    };
    Stats GetStats() const;

private:
    void Run();

    AnalyticsOutbox& outbox_;
    UploaderOptions opts_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::string url_;
    bool kicked_ = false;
    bool urlChanged_ = false;
    std::atomic<bool> stop_{false};
    Stats stats_;
    std::thread thread_;
};

}  // namespace ih

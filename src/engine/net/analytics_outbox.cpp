/*
 * Keeps analytics events in a bounded queue in memory, mirrors it to a file with one JSON object
 * per line, and posts it in batches from a background thread. Append normally adds one line; after
 * a failure, or when the file has grown too long, Rewrite replaces the whole file instead. The
 * uploader copies the oldest events, posts them and removes them only after success, so a batch
 * may be sent twice. The outbox's mutex guards queue and file state, and the uploader releases its
 * own mutex before it calls the outbox or the network. The outbox must outlive its uploader.
 */
#include "engine/net/analytics_outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace ih {
namespace {

using Json = nlohmann::ordered_json;  // keeps seq, event, t in that order

Json ToJson(const OutboxEvent& e) {
    return Json{{"seq", e.seq}, {"event", e.event}, {"t", e.t}};
}

// Writes everything on one line and replaces invalid UTF-8 instead of throwing. Newlines inside
// strings are escaped, so a raw newline only ever ends a record.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Line(const OutboxEvent& e) {
    return Dump(ToJson(e)) + '\n';
}

bool ParseLine(std::string_view line, OutboxEvent* out) {
    // The last argument turns exceptions off; bad JSON comes back as a discarded value.
    Json j = Json::parse(line.begin(), line.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto seq = j.find("seq"), event = j.find("event"), t = j.find("t");
    if (seq == j.end() || !seq->is_number_unsigned() || event == j.end() || !event->is_string() ||
        t == j.end() || !t->is_number_integer())
        return false;
    out->seq = seq->get<uint64_t>();
    out->event = event->get<std::string>();
    out->t = t->get<int64_t>();
    // Past the bound a number would wrap (2^64-1 + 1 is 0) or read inexactly as a double.
    return out->seq > 0 && out->seq <= kMaxOutboxSeq;
}

int64_t NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool WriteAll(int fd, const std::string& s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure, or the loop could spin without progress.
        if (w <= 0) return false;
        // A write may take only part of the bytes: if 60 of 100 were taken, the next round starts
        // at byte 60.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Makes a rename in the folder durable. This is best effort: a failure is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What a file's bytes hold: the complete lines that parse, in order. A line without its
// newline (torn), a line that does not parse and a seq not above the previous one are counted
// in `dropped`.
struct Parsed {
    std::deque<OutboxEvent> events;
    // One above the last accepted seq, or 1 when there is none.
    uint64_t nextSeq = 1;
    // lines counts complete lines, including those dropped; a torn end counts in dropped only.
    size_t lines = 0, dropped = 0;
    bool torn = false;
};

Parsed Parse(std::string_view data) {
    Parsed p;
    for (size_t pos = 0; pos < data.size();) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) {
            p.torn = true;
            ++p.dropped;
            break;
        }
        std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        ++p.lines;
        OutboxEvent e;
        if (!ParseLine(line, &e) || e.seq < p.nextSeq) {
            ++p.dropped;
            continue;
        }
        p.nextSeq = e.seq + 1;
        p.events.push_back(std::move(e));
    }
    return p;
}

}  // namespace

bool ReadAnalyticsOutbox(const std::filesystem::path& file, std::vector<OutboxEvent>& out,
                         size_t maxEvents) {
    out.clear();
    std::string data, why;
    const FileRead r = ReadRegularFile(file, data, why);
    // A file that does not exist counts as an empty outbox.
    if (r == FileRead::Missing) return true;
    if (r == FileRead::Failed) {
        log::Error("analytics outbox '{}': cannot read: {}", file.string(), why);
        return false;
    }
    Parsed p = Parse(data);
    if (p.dropped > 0)
        log::Warning("analytics outbox '{}': skipped {} unreadable line(s)", file.string(),
                     p.dropped);
    // Keeps the newest events, and at least one: of 10 events with a maximum of 4, the first 6 are
    // skipped.
    const size_t keep = std::max<size_t>(maxEvents, 1);
    const size_t skip = p.events.size() > keep ? p.events.size() - keep : 0;
    out.assign(std::make_move_iterator(p.events.begin() + static_cast<std::ptrdiff_t>(skip)),
               std::make_move_iterator(p.events.end()));
    return true;
}

AnalyticsOutbox::AnalyticsOutbox(std::filesystem::path file, size_t maxEvents)
    : file_(std::move(file)), maxEvents_(std::max<size_t>(maxEvents, 1)) {
    std::lock_guard lock(mu_);
    std::error_code ec;
    // An error here is ignored, because opening the file then fails and is reported.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Loading comes first, since it may replace the file that is opened for appending.
    Load();
    OpenForAppend();
}

AnalyticsOutbox::~AnalyticsOutbox() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsOutbox::Load() {
    std::string data, why;
    const FileRead r = ReadRegularFile(file_, data, why);
    if (r == FileRead::Missing) return;  // no outbox yet
    if (r == FileRead::Failed) {
        // A FIFO or a device planted at the name: replaced by a file at the first write.
        log::Warning("analytics outbox '{}': cannot read: {}; starting empty", file_.string(), why);
        // Makes the next Append replace the file instead of adding to it.
        dirty_ = true;
        return;
    }
    Parsed p = Parse(data);
    if (p.torn) log::Warning("analytics outbox '{}': dropped a torn last line", file_.string());
    if (p.dropped > 0)
        log::Warning("analytics outbox '{}': dropped {} unreadable line(s)", file_.string(),
                     p.dropped);
    events_ = std::move(p.events);
    nextSeq_ = p.nextSeq;
    // The length on disk, dropped lines included. Append cuts back to it after a partial write,
    // and Rewrite sets it anew.
    fileBytes_ = data.size();
    fileLines_ = p.lines;
    size_t before = events_.size();
    Trim();
    // Never append after a torn line: rewrite what was read.
    if (p.dropped > 0 || events_.size() != before) Rewrite();
}

void AnalyticsOutbox::OpenForAppend() {
    if (fd_ >= 0) ::close(fd_);
    // Never through a link, never waiting on a FIFO: such a name is replaced by the next rewrite.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        Failed("cannot open", errno);
        return;
    }
    struct stat st {};
    // Checks the opened descriptor rather than the name, so the file tested is the one that will
    // be written.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // A negative descriptor sends the next Append through Rewrite.
        fd_ = -1;
        Failed("cannot open", EINVAL);
    }
}

void AnalyticsOutbox::Failed(const char* what, int err) {
    // The file may now differ from the queue, so the next Append writes the whole queue.
    dirty_ = true;
    // Once until a write works again: an unwritable folder fails every event the same way.
    if (failing_) return;
    failing_ = true;
    log::Error("analytics outbox '{}': {}: {}; events are kept in memory until it works",
               file_.string(), what, std::strerror(err));
}

void AnalyticsOutbox::Wrote() {
    if (!failing_) return;
    failing_ = false;
    log::Info("analytics outbox '{}': written again", file_.string());
}

// Changes the queue only; the file keeps the dropped events until the next Rewrite. The warning is
// given once per outbox.
void AnalyticsOutbox::Trim() {
    if (events_.size() <= maxEvents_) return;
    if (!warnedFull_) {
        log::Warning("analytics outbox '{}' is full ({} events): dropping the oldest",
                     file_.string(), maxEvents_);
        warnedFull_ = true;
    }
    events_.erase(events_.begin(), events_.begin() + (events_.size() - maxEvents_));
}

// Writes the queue to a temporary file, syncs it and renames it over the old one, so the name
// holds either the complete old content or the complete new one. The sync must come before the
// rename, or a crash could leave an incomplete file under the name. The caller holds mu_.
bool AnalyticsOutbox::Rewrite() {
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    auto fail = [&](const char* what) {
        Failed(what, errno);
        return false;
    };
    // Opened first: while the folder is unwritable a retry costs one failed open.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write the temporary file");
    std::string all;
    for (const OutboxEvent& e : events_) all += Line(e);
    bool ok = WriteAll(fd, all) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even when writing failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), file_.c_str()) != 0) {
        // Reports before the unlink, which could overwrite errno.
        bool r = fail("cannot replace the file");
        ::unlink(tmp.c_str());
        return r;
    }
    SyncFolder(file_.parent_path());
    fileBytes_ = all.size();
    fileLines_ = events_.size();
    dirty_ = false;
    OpenForAppend();  // the old descriptor points at the replaced file
    // If reopening failed, dirty_ is set again and the next Append rewrites. The result is still
    // true because the events are on disk.
    if (fd_ >= 0) Wrote();
    return true;
}

// True means the event has been synced to disk. On false it still waits in memory, and the next
// Append tries to write it again with the rest of the queue.
bool AnalyticsOutbox::Append(std::string_view eventId) {
    std::lock_guard lock(mu_);
    if (nextSeq_ > kMaxOutboxSeq) {
        // Only a planted file gets here: number the waiting events afresh rather than wrap.
        log::Warning("analytics outbox '{}': sequence numbers exhausted; renumbering {} event(s)",
                     file_.string(), events_.size());
        nextSeq_ = 1;
        for (OutboxEvent& w : events_) w.seq = nextSeq_++;
        // The lines on disk still carry the old numbers.
        dirty_ = true;
    }
    OutboxEvent e{nextSeq_++, std::string(eventId), NowMillis()};
    // Built before the event is moved into the queue.
    std::string line = Line(e);
    events_.push_back(std::move(e));
    Trim();
    // Lazily compact: the file may run a little past the bound, load trims it again.
    size_t slack = std::max<size_t>(16, maxEvents_ / 8);
    // With maxEvents 1000 the slack is 125, so the file may reach 1125 lines before it is
    // rewritten; small bounds get 16 lines. The new event is already in the queue, so Rewrite
    // saves it too.
    if (dirty_ || fd_ < 0 || fileLines_ + 1 > maxEvents_ + slack) return Rewrite();
    // One write of the whole line, so a crash can only tear the last line.
    ssize_t w = ::write(fd_, line.data(), line.size());
    if (w != static_cast<ssize_t>(line.size())) {
        // A short write sets no errno, so it is reported as a full disk.
        Failed("cannot append", w < 0 ? errno : ENOSPC);
        // Cuts off the partial line, so the file ends after its last complete one.
        if (::ftruncate(fd_, static_cast<off_t>(fileBytes_)) != 0) OpenForAppend();
        return false;
    }
    // Counted before the sync, because the bytes are in the file even if syncing fails.
    fileBytes_ += line.size();
    ++fileLines_;
    if (::fsync(fd_) != 0) {
        Failed("cannot sync", errno);
        return false;
    }
    Wrote();
    return true;
}

std::vector<OutboxEvent> AnalyticsOutbox::List() const {
    std::lock_guard lock(mu_);
    return {events_.begin(), events_.end()};
}

// Returns copies and leaves the queue alone; the uploader removes them later through RemoveUpTo.
std::vector<OutboxEvent> AnalyticsOutbox::Oldest(size_t max) const {
    std::lock_guard lock(mu_);
    size_t n = std::min(max, events_.size());
    return {events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n)};
}

size_t AnalyticsOutbox::Size() const {
    std::lock_guard lock(mu_);
    return events_.size();
}

// nextSeq_ keeps counting, so a batch posted before the clear cannot remove events added after it.
bool AnalyticsOutbox::Clear() {
    std::lock_guard lock(mu_);
    events_.clear();
    return Rewrite();
}

// Takes a sequence number rather than a count, because Trim may have dropped part of the batch
// meanwhile. Numbers ascend, so 4, 5, 7 with seq 5 leaves 7.
bool AnalyticsOutbox::RemoveUpTo(uint64_t seq) {
    std::lock_guard lock(mu_);
    auto end = std::find_if(events_.begin(), events_.end(),
                            [&](const OutboxEvent& e) { return e.seq > seq; });
    // Nothing to remove, so the file is not rewritten.
    if (end == events_.begin()) return true;
    events_.erase(events_.begin(), end);
    return Rewrite();
}

// --- Uploader ---

AnalyticsUploader::AnalyticsUploader(AnalyticsOutbox& outbox, UploaderOptions opts)
    : outbox_(outbox), opts_(std::move(opts)) {
    // A batch size of 0 would never send anything, and a retryMin of 0 would stay 0 when doubled
    // and retry without pause.
    opts_.batchSize = std::max<size_t>(opts_.batchSize, 1);
    opts_.retryMin = std::max(opts_.retryMin, 0.001);
    opts_.retryMax = std::max(opts_.retryMax, opts_.retryMin);
    // Started last, since Run reads the options without a lock.
    thread_ = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::lock_guard lock(mu_);
        // Set under the mutex so the thread cannot miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// An empty address is accepted and pauses uploading; a refused one leaves the current address in
// place.
bool AnalyticsUploader::SetUrl(std::string url) {
    std::string why;
    if (!url.empty() && !IsWebUrl(url, &why)) {
        log::Warning("analytics upload address refused: {}", why);
        return false;
    }
    {
        std::lock_guard lock(mu_);
        url_ = std::move(url);
        urlChanged_ = true;
    }
    cv_.notify_all();
    return true;
}

// Ends the idle wait early. A kick during a post or a back-off is remembered and ends the next
// idle wait at once.
void AnalyticsUploader::Kick() {
    {
        std::lock_guard lock(mu_);
        kicked_ = true;
    }
    cv_.notify_all();
}

AnalyticsUploader::Stats AnalyticsUploader::GetStats() const {
    std::lock_guard lock(mu_);
    return stats_;
}

void AnalyticsUploader::Run() {
    using Seconds = std::chrono::duration<double>;
    double backoff = opts_.retryMin;
    std::unique_lock lock(mu_);
    while (!stop_) {
        // Cleared under the same lock that covers the copy of url_, so a change made during the
        // post is noticed by the next wait.
        urlChanged_ = false;
        if (url_.empty()) {
            cv_.wait(lock, [&] { return stop_ || urlChanged_; });
            continue;
        }
        std::string url = url_;
        lock.unlock();
        std::vector<OutboxEvent> batch = outbox_.Oldest(opts_.batchSize);
        if (batch.empty()) {
            lock.lock();
            // Append does not signal this thread, so new events are found by a kick or by this
            // timeout.
            cv_.wait_for(lock, Seconds(opts_.idlePoll),
                         [&] { return stop_ || kicked_ || urlChanged_; });
            kicked_ = false;
            continue;
        }
        Json body = Json::array();
        for (const OutboxEvent& e : batch) body.push_back(ToJson(e));
        // Runs without the lock, so SetUrl, Kick and GetStats need not wait for the network.
        HttpResult r = HttpPost(url, Dump(body), "application/json", opts_.http, &stop_);
        bool sent = r.kind == HttpResult::Kind::Ok;
        // If the program ends before this, the same events are posted again later with the same
        // seq.
        if (sent) outbox_.RemoveUpTo(batch.back().seq);
        lock.lock();
        if (sent) {
            ++stats_.batchesSent;
            backoff = opts_.retryMin;
            continue;
        }
        // A post that fails while stopping is neither counted nor logged; its events stay in the
        // outbox.
        if (stop_) break;
        ++stats_.failures;
        // With retryMin 1 and retryMax 5, repeated failures wait 1, 2, 4, 5 and then 5 seconds. A
        // success or a new address starts again at retryMin.
        log::Warning("analytics upload of {} event(s) failed ({}); retrying in {:.3g} s",
                     batch.size(), r.error, backoff);
        // A new address is worth trying at once; a kick is not (it would defeat the back-off).
        if (cv_.wait_for(lock, Seconds(backoff), [&] { return stop_ || urlChanged_; }))
            backoff = opts_.retryMin;
        else
            backoff = std::min(backoff * 2, opts_.retryMax);
    }
}

}  // namespace ih

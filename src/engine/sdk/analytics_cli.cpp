#include "engine/sdk/analytics_cli.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/net/analytics_outbox.h"

namespace ih {

namespace {
namespace fs = std::filesystem;

// The outbox file of `dataFolder`: true with `file` set when there is one to open, true with
// `file` empty when there is nothing there, false (logged) when the path is unusable.
bool OutboxFile(const fs::path& dataFolder, fs::path& file) {
    std::error_code ec;
    file.clear();
    const fs::file_status folder = fs::status(dataFolder, ec);
    if (!fs::exists(folder)) return true;
    if (!fs::is_directory(folder)) {
        log::Error("analytics: '{}' is not a folder", dataFolder.string());
        return false;
    }
    const fs::path f = dataFolder / kAnalyticsOutboxFile;
    const fs::file_status st = fs::status(f, ec);
    if (!fs::exists(st)) return true;
    if (!fs::is_regular_file(st)) {
        log::Error("analytics: '{}' is not a file", f.string());
        return false;
    }
    file = f;
    return true;
}
}  // namespace

int ListAnalyticsOutbox(const fs::path& dataFolder, std::ostream& out) {
    fs::path file;
    if (!OutboxFile(dataFolder, file)) return 1;
    if (file.empty()) return 0;
    // Read only: listing never repairs or trims the file; the game does that when it opens it.
    std::vector<OutboxEvent> events;
    if (!ReadAnalyticsOutbox(file, events)) return 1;
    for (const OutboxEvent& e : events) {
        const nlohmann::ordered_json j{{"seq", e.seq}, {"event", e.event}, {"t", e.t}};
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    out.flush();
    return out ? 0 : 1;
}

int ClearAnalyticsOutbox(const fs::path& dataFolder) {
    fs::path file;
    if (!OutboxFile(dataFolder, file)) return 1;
    if (file.empty()) {
        log::Info("analytics: no events waiting");
        return 0;
    }
    AnalyticsOutbox box(file);
    const size_t n = box.Size();
    if (!box.Clear()) return 1;  // logged by the outbox
    log::Info("analytics: cleared {} waiting event(s)", n);
    return 0;
}

}  // namespace ih

// The analytics outbox file from any bytes: read as the command lists it and opened as the
// game opens it. Events come out in rising seq within bounds, an append gets a seq above
// every other, and a reload reads back exactly what the outbox held.
#include <spdlog/spdlog.h>

#include "engine/net/analytics_outbox.h"
#include "fuzz_util.h"

namespace {
void CheckOrder(const std::vector<ih::OutboxEvent>& ev) {
    for (size_t i = 0; i < ev.size(); ++i) {
        FUZZ_CHECK(ev[i].seq > 0 && ev[i].seq <= ih::kMaxOutboxSeq);
        if (i) FUZZ_CHECK(ev[i].seq > ev[i - 1].seq);
    }
}
bool Same(const std::vector<ih::OutboxEvent>& a, const std::vector<ih::OutboxEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].seq != b[i].seq || a[i].event != b[i].event || a[i].t != b[i].t) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (spdlog::set_level(spdlog::level::off), true);
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::Scratch() / "outbox";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / ih::kAnalyticsOutboxFile;
    fuzz::WriteFile(file, data, size);
    constexpr size_t kMax = 50;
    std::vector<ih::OutboxEvent> listed;
    FUZZ_CHECK(ih::ReadAnalyticsOutbox(file, listed, kMax));
    CheckOrder(listed);
    std::vector<ih::OutboxEvent> after;
    {
        ih::AnalyticsOutbox box(file, kMax);
        FUZZ_CHECK(Same(box.List(), listed));
        FUZZ_CHECK(box.Append("fuzz_event"));
        after = box.List();
        CheckOrder(after);
        FUZZ_CHECK(after.size() == std::min(listed.size() + 1, kMax));
        FUZZ_CHECK(after.back().event == "fuzz_event");
    }
    ih::AnalyticsOutbox again(file, kMax);
    FUZZ_CHECK(Same(again.List(), after));
    return 0;
}

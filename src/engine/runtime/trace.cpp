/*
 * Turns events into JSON lines stamped with the world's frame and clocks, and passes each line on
 * to an output stream, a kept list and a callback, as far as each is set. The log joins in through
 * an spdlog sink that forwards main-thread lines to the trace SetLogTrace last named. That pointer
 * is process-wide, so a trace takes itself out of it when destroyed.
 */
#include "engine/runtime/trace.h"

#include <cmath>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/core/world.h"

namespace ih {

namespace {
// Cuts floating-point noise: 0.1 + 0.2 is stored as 0.30000000000000004 and comes out as 0.3.
double Round6(double v) { return std::round(v * 1e6) / 1e6; }

Trace* g_logTrace = nullptr;

// Log lines become trace events. Only lines from the main thread belong in the trace (it is
// not synchronised and must stay deterministic); worker threads' lines go to stderr only.
class TraceSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (!g_logTrace || std::this_thread::get_id() != mainThread_) return;
        const char* level = msg.level == spdlog::level::err    ? "error"
                            : msg.level == spdlog::level::warn ? "warning"
                            : msg.level == spdlog::level::critical ? "error"
                                                                   : "info";
        if (msg.level < spdlog::level::info) return;
        Trace* t = g_logTrace;
        g_logTrace = nullptr;  // a log line written while tracing must not recurse
        t->Write("log", {{"level", level}, {"msg", std::string(msg.payload.data(), msg.payload.size())}});
        g_logTrace = t;
    }
    void flush_() override {}

private:
    // Taken when the sink is built, inside the first InstallLog call, so that call must come from
    // the thread whose lines should reach the trace.
    std::thread::id mainThread_ = std::this_thread::get_id();
};
}  // namespace

Trace::Trace(FILE* out, bool keep) : out_(out), keep_(keep) {}

Trace::~Trace() {
    if (g_logTrace == this) g_logTrace = nullptr;
    Flush();
}

Trace* Trace::Of(World& w) { return w.GetSystem<Trace>(); }

void Trace::Write(std::string_view ev, ojson fields) {
    const Time& tm = world().time();
    ojson line;
    line["f"] = tm.frameCount;
    line["t"] = Round6(tm.time);
    line["rt"] = Round6(tm.realtime);
    line["ev"] = ev;
    // A field named like a stamp, such as "t", replaces the stamp's value but keeps its place in
    // the line.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = std::move(it.value());
    if (out_) {
        // Invalid UTF-8 in a message becomes a replacement character instead of throwing.
        const std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fwrite(s.data(), 1, s.size(), out_);
        std::fputc('\n', out_);
    }
    if (keep_) lines_.push_back(line);
    if (onLine) onLine(line);
}

void Trace::Flush() {
    if (out_) std::fflush(out_);
}

void TraceEvent(World& w, std::string_view ev, ojson fields) {
    if (Trace* t = Trace::Of(w)) t->Write(ev, std::move(fields));
}

void EnsureLog() {
    if (spdlog::default_logger() && spdlog::default_logger()->name() == "ironhawk") return;
    InstallLog("info");
}

void InstallLog(const std::string& level) {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        err->set_pattern("[%l] %v");
        auto trace = std::make_shared<TraceSink>();
        auto l = std::make_shared<spdlog::logger>("ironhawk", spdlog::sinks_init_list{err, trace});
        spdlog::set_default_logger(l);
        return l;
    }();
    // Sink 0 is stderr, by the order of the list above. The level limits it alone: at "error" an
    // info line skips stderr but still reaches the trace.
    logger->sinks()[0]->set_level(spdlog::level::from_str(level));
    logger->set_level(spdlog::level::info);
}

void SetLogTrace(Trace* t) { g_logTrace = t; }

}  // namespace ih

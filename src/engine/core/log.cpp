/*
 * Sends log lines to spdlog's default logger, fetched afresh on each call, so replacing the
 * default logger takes effect at once.
 */
#include "engine/core/log.h"

#include <spdlog/spdlog.h>

namespace ih::log {
static spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::debug: return spdlog::level::debug;
        case Level::info: return spdlog::level::info;
        case Level::warning: return spdlog::level::warn;
        // Shares the return below, which also catches values outside the enum.
        case Level::error: break;
    }
    return spdlog::level::err;
}

bool Enabled(Level level) { return spdlog::default_logger_raw()->should_log(ToSpd(level)); }

void Write(Level level, std::string_view message) { spdlog::default_logger_raw()->log(ToSpd(level), message); }
}  // namespace ih::log

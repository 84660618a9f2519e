#pragma once
// The debug log: debug, information, warning and error lines. Goes through spdlog; the runtime
// adds a sink that copies every line from information up into the trace.
#include <spdlog/spdlog.h>

namespace ih::log {
template <class... A>
void Debug(spdlog::format_string_t<A...> f, A&&... a) { spdlog::debug(f, std::forward<A>(a)...); }
template <class... A>
void Info(spdlog::format_string_t<A...> f, A&&... a) { spdlog::info(f, std::forward<A>(a)...); }
template <class... A>
void Warning(spdlog::format_string_t<A...> f, A&&... a) { spdlog::warn(f, std::forward<A>(a)...); }
template <class... A>
void Error(spdlog::format_string_t<A...> f, A&&... a) { spdlog::error(f, std::forward<A>(a)...); }
}  // namespace ih::log

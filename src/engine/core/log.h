#pragma once
// The debug log: debug, information, warning and error lines. Goes through spdlog; the runtime
// adds a sink that copies every line from information up into the trace. A call formats
// through fmt's compiled `vformat`, so a log line costs no formatter instantiations in the
// file that writes it.
#include <fmt/format.h>

#include <string_view>

namespace ih::log {
enum class Level { debug, info, warning, error };

bool Enabled(Level level);
void Write(Level level, std::string_view message);

template <class... A>
void Line(Level level, fmt::format_string<A...> f, A&&... a) {
    if (Enabled(level)) Write(level, fmt::vformat(f, fmt::make_format_args(a...)));
}
template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) { Line(Level::debug, f, std::forward<A>(a)...); }
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Line(Level::info, f, std::forward<A>(a)...); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Line(Level::warning, f, std::forward<A>(a)...); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Line(Level::error, f, std::forward<A>(a)...); }
}  // namespace ih::log

#pragma once
// `ironhawk analytics [--data DIR] list|clear`: the design events waiting in a data folder's
// outbox. Both return the command's exit code: 0 done, 1 failed (logged). A folder without an
// outbox lists nothing and clears nothing; neither creates the folder.
#include <filesystem>
#include <ostream>

namespace ih {

// One JSON object a line, oldest first, as stored: {"seq":1,"event":"...","t":<Unix ms>}.
// Reads only: the file is left exactly as it was (a torn last line is skipped, not removed).
int ListAnalyticsOutbox(const std::filesystem::path& dataFolder, std::ostream& out);
// Drops every waiting event.
int ClearAnalyticsOutbox(const std::filesystem::path& dataFolder);

}  // namespace ih

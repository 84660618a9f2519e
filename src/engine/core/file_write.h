#pragma once
// Replacing a file so that a reader, or the next run after a crash or a kill, sees either the
// whole previous content or the whole new one: the bytes go to a temporary file beside it (same
// folder, so the rename stays on one file system), are flushed to the disk, and the temporary
// file is renamed over the target; then the folder is flushed so the rename itself lasts.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ih {

// The temporary file's name for `file`: the same name with ".tmp" appended.
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

// False with `why` when the temporary file cannot be written or renamed; the target is then
// left as it was and no temporary file remains. A symlink at the temporary name is refused.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                           std::string& why);
// The same for text.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& why);

}  // namespace ih

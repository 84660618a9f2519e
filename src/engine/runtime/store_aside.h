#pragma once
// Moving a damaged store file out of the way, keeping it for inspection.
#include <filesystem>
#include <string>

namespace ih {

// Renames `file` and its -wal and -shm files to a free <file>.corrupt-<YYYYMMDD-HHMMSS>[-n]
// in the same folder. Returns the new path of `file`, or an empty path with `error` set.
std::filesystem::path StoreMoveAside(const std::filesystem::path& file, std::string* error);

}  // namespace ih

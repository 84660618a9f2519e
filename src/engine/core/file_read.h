#pragma once
// The one way to read a file named by content, settings, scripts or the data folder: it must
// be a regular file. A FIFO, a device, a socket or a directory is refused at once (opened
// without blocking, then checked), as are a symlink loop and an over-long name; nothing here
// throws. Symlinks to regular files are followed unless the caller says otherwise.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ih {

enum class FileRead { Ok, Missing, Failed };

inline constexpr uint64_t kMaxReadBytes = uint64_t(256) << 20;

// Reads the whole file into `out`. Missing: nothing at that name (`why` says so); Failed: `why`
// says what stands there instead or what went wrong ("not a regular file (a FIFO)",
// "a symlink loop", "larger than 268435456 bytes").
FileRead ReadRegularFile(const std::filesystem::path& file, std::string& out, std::string& why,
                         uint64_t maxBytes = kMaxReadBytes);
FileRead ReadRegularFile(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& why,
                         uint64_t maxBytes = kMaxReadBytes);

// What stands at `file` for a caller that opens it itself (SQLite): Ok for a regular file,
// Missing for nothing, Failed with `why` for anything else. With followLinks false a symlink
// is refused whatever it points at, dangling or not.
FileRead CheckRegularFile(const std::filesystem::path& file, std::string& why, bool followLinks = true);

}  // namespace ih

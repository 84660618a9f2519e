#pragma once
// Flat zip extraction: every file entry of an archive lands in one folder under its base name.
// Hostile entries (paths that climb out, absolute or drive paths, backslashes, links and
// devices, base names colliding with an earlier entry's, ignoring ASCII case) are skipped with
// a warning; zip bombs and oversized archives are refused. Each file is written to a temporary
// name (O_EXCL|O_NOFOLLOW) and renamed when complete, so no file ever appears partially under its
// real name and nothing is written outside the folder, even through a symlink already sitting in
// it.
//
// Names and declared sizes of all entries are checked before anything is written, so most
// refusals write nothing. A fault found only while inflating (more bytes than declared, bad
// CRC, a write error) stops the extraction; files completed before it stay in the folder and
// are listed in `written`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ih {

struct ZipLimits {
    size_t maxEntries = 1000;
    uint64_t maxEntryBytes = 64ull << 20;
    uint64_t maxTotalBytes = 256ull << 20;
    double maxRatio = 200;  // uncompressed / compressed
    // The ratio is only judged past this many bytes: small files of one repeated byte
    // legitimately compress far better than maxRatio.
    uint64_t ratioMinBytes = 1ull << 20;
};

struct ZipResult {
    bool ok = false;
    std::string error;                 // set when !ok; names the archive
    std::vector<std::string> written;  // base names, in archive order
    std::vector<std::string> skipped;  // entry names as stored, in archive order
};

ZipResult ExtractFlat(const std::filesystem::path& archive, const std::filesystem::path& folder,
                      const ZipLimits& limits = {});

}  // namespace ih

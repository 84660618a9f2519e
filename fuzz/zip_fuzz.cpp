// Zip extraction from any bytes: whatever the archive holds, nothing may be written outside
// the folder, and what is left in it is exactly the complete files reported as written.
#include <spdlog/spdlog.h>

#include <set>

#include "engine/net/zip_extract.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (spdlog::set_level(spdlog::level::off), true);
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path root = fuzz::Scratch() / "zip";
    const fs::path archive = root / "in.zip", folder = root / "out";
    fs::remove_all(root);
    fs::create_directories(folder);
    fuzz::WriteFile(archive, data, size);
    ih::ZipLimits limits;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    const ih::ZipResult r = ih::ExtractFlat(archive, folder, limits);
    FUZZ_CHECK(r.ok == r.error.empty());
    for (auto& e : fs::directory_iterator(root))
        FUZZ_CHECK(e.path() == archive || e.path() == folder);
    const std::set<std::string> written(r.written.begin(), r.written.end());
    FUZZ_CHECK(written.size() == r.written.size());
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(folder)) {
        FUZZ_CHECK(fs::is_regular_file(e.symlink_status()));
        FUZZ_CHECK(written.count(e.path().filename().string()) == 1);
        ++files;
    }
    FUZZ_CHECK(files == written.size());
    return 0;
}

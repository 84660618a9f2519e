/*
 * Picks the content folder by looking for a build.json, first under the current folder, then in
 * the share folder found from the running executable's path.
 */
#include "app/content_folder.h"

#include <filesystem>
#include <system_error>

namespace ih {

namespace fs = std::filesystem;

static bool HoldsContent(const fs::path& folder) {
    // With an error code, an unreadable folder counts as holding no content instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(folder / "build.json", ec);
}

std::string DefaultContentFolder() {
    if (HoldsContent("content")) return "content";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "ironhawk" / "content";
        if (HoldsContent(installed)) return installed.string();
    }
    return "content";  // missing: the command's error names it
}

}  // namespace ih

/*
 * Installs a downloaded archive as the promotion folder and repairs the folder after an
 * interrupted install. Three siblings of the folder carry the work: `.download` holds the raw
 * archive, `.new` the unpacked files and `.old` the previous folder during the swap. Failures
 * before the swap go through Fail, which clears the first two and leaves the promotion folder
 * alone. Both entry points normalise the path first, so they agree on the sibling names.
 */
#include "services/promotion_archive.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <system_error>

#include "engine/core/file_write.h"
#include "engine/net/image_decode.h"
#include "engine/net/zip_extract.h"

namespace ironhawk {

namespace fs = std::filesystem;

namespace {

// Appends to the whole name: `data/promo` with `.new` gives `data/promo.new`. A sibling normally
// shares the folder's file system, which a rename needs.
fs::path Beside(const fs::path& folder, const char* suffix) {
    return folder.parent_path() / (folder.filename().string() + suffix);
}

// The folder without a trailing separator, so its name and parent are the folder's own.
fs::path Normal(const fs::path& folder) {
    fs::path f = folder.lexically_normal();
    // For `data/promo/` the filename is empty, and Beside would otherwise give `data/promo/.new`,
    // inside the folder that is to be replaced.
    if (f.filename().empty()) f = f.parent_path();
    return f;
}

// Cleanup errors are ignored, so the caller gets the original reason, with `ok` false and no
// images.
PromotionInstall Fail(const fs::path& staging, const fs::path& download, std::string why) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::remove(download, ec);
    PromotionInstall r;
    r.error = std::move(why);
    return r;
}

}  // namespace

bool IsPromotionImage(const fs::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative char values
    // other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg";
}

void RecoverPromotionFolder(const fs::path& given) {
    const fs::path folder = Normal(given);
    const fs::path old = Beside(folder, ".old");
    std::error_code ec;
    // The old copy is wanted only when the folder itself is missing, as after a stop between the
    // two renames. When the folder exists, the copy is a leftover.
    if (!fs::exists(folder, ec) && fs::is_directory(old, ec)) fs::rename(old, folder, ec);
    fs::remove_all(Beside(folder, ".new"), ec);
    fs::remove_all(old, ec);
    fs::remove(Beside(folder, ".download"), ec);
}

PromotionInstall InstallPromotionArchive(std::string_view bytes, const fs::path& given,
                                         const std::string& archiveName) {
    const fs::path folder = Normal(given);
    const fs::path staging = Beside(folder, ".new");
    const fs::path download = Beside(folder, ".download");
    const fs::path old = Beside(folder, ".old");
    std::error_code ec;
    fs::remove_all(staging, ec);
    // create_directories returns false for a directory that already exists, so a staging folder
    // that could not be cleared is refused instead of mixed with new files.
    if (!fs::create_directories(staging, ec) || ec)
        return Fail(staging, download, "cannot create " + staging.string() + ": " + ec.message());

    std::string why;
    const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    if (!ih::ReplaceFileAtomically(download, body, why)) return Fail(staging, download, why);

    const ih::ZipResult zip = ih::ExtractFlat(download, staging);
    if (!zip.ok) return Fail(staging, download, zip.error);
    if (!zip.skipped.empty())
        return Fail(
            staging, download,
            "the archive holds an entry that may not be unpacked: '" + zip.skipped.front() + "'");
    PromotionInstall r;
    for (const std::string& name : zip.written) {
        // The archive itself is moved into staging under this name further down, and an entry of
        // that name would collide with it.
        if (name == archiveName)
            return Fail(staging, download, "the archive holds an entry named like itself");
        // Other files stay in the folder, but are neither decoded nor listed in `images`.
        if (!IsPromotionImage(name)) continue;
        std::string err;
        if (!ih::LoadImageFile(staging / name, &err))
            return Fail(staging, download, "broken image '" + name + "': " + err);
        r.images.push_back(name);
    }
    // Moved in before the swap, so the images and their archive arrive with a single rename.
    fs::rename(download, staging / archiveName, ec);
    if (ec) return Fail(staging, download, "cannot keep the archive: " + ec.message());

    // The old folder steps aside before the new one takes its name, and is dropped last.
    fs::remove_all(old, ec);
    const bool hadOld = fs::exists(folder, ec);
    if (hadOld) {
        fs::rename(folder, old, ec);
        if (ec)
            return Fail(staging, download,
                        "cannot replace " + folder.string() + ": " + ec.message());
    }
    fs::rename(staging, folder, ec);
    if (ec) {
        const std::string msg = "cannot replace " + folder.string() + ": " + ec.message();
        std::error_code back;
        // Puts the previous folder back under its name. If that fails too, Fail does not touch
        // `.old`, and RecoverPromotionFolder can still restore from it.
        if (hadOld) fs::rename(old, folder, back);
        return Fail(staging, download, msg);
    }
    // A failed removal does not undo the success; the next install or recovery tries again.
    fs::remove_all(old, ec);
    r.ok = true;
    return r;
}

}  // namespace ironhawk

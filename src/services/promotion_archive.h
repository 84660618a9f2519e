#pragma once
// Puts a downloaded promotion archive in place of the promotion folder's content, or changes
// nothing. The archive is unpacked flat into a staging folder beside the promotion folder and
// checked there: a broken archive, a hostile entry (one that climbs out, a link, a device, a
// duplicate name), an image that does not decode or an entry named like the archive refuse the
// whole download. Only a checked folder replaces the old one, by renames, so the previous
// images stay until the new ones are complete and a run killed halfway leaves one whole folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ironhawk {

struct PromotionInstall {
    bool ok = false;
    std::string error;                // set when !ok
    std::vector<std::string> images;  // the .png and .jpg files now in the folder
};

PromotionInstall InstallPromotionArchive(std::string_view archiveBytes,
                                         const std::filesystem::path& folder,
                                         const std::string& archiveName);

// After a run that stopped between the renames: the promotion folder back from its old copy,
// staging leftovers removed.
void RecoverPromotionFolder(const std::filesystem::path& folder);

// ".png" or ".jpg" (any case).
bool IsPromotionImage(const std::filesystem::path& file);

}  // namespace ironhawk

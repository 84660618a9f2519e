/*
 * Checks the pixel buffer, writes it through libpng's simplified API to a temporary sibling, then
 * moves that over the target.
 */
#include "app/window/png.h"

#include <png.h>

#include <cstdio>

namespace ih {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    // The product is taken in size_t so large dimensions do not overflow int; each pixel needs
    // exactly four bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return fail("no pixels to write");
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGBA;
    // Written beside the target and renamed, so a failed write leaves no half file.
    const std::filesystem::path tmp = file.string() + ".part";
    // A positive stride means the top row comes first.
    if (!png_image_write_to_file(&img, tmp.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        std::remove(tmp.c_str());
        return fail(img.message[0] ? img.message : "cannot write");
    }
    std::error_code ec;
    // Staying in the same folder keeps the rename on one filesystem.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return fail(ec.message());
    }
    return true;
}

}  // namespace ih

#pragma once
// Reads a PNG as RGBA8 rows top first, with libpng, for the tests' pixel checks. (Not the
// engine's decoder: its result type shares the name Image with the interface's image
// component, and one test program holding both breaks the one-definition rule.)
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

inline bool ReadPng(const std::string& file, Pixels& out, std::string* error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) {
        if (error) *error = file + ": " + img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        if (error) *error = file + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace playtest

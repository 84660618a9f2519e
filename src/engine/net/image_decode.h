#pragma once
// PNG and JPEG decoding to 8-bit RGBA (rows top to bottom, no padding, straight alpha). The
// format comes from the magic bytes, never from a file name. Sizes are checked against the
// limits from the header, before any pixel memory is allocated. A truncated, corrupt or
// unsupported file gives nullopt and an error; never a partial image.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ih {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

struct ImageLimits {
    int maxWidth = 8192, maxHeight = 8192;
    int64_t maxPixels = 16'777'216;
};

// `error` may be null.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error,
                                 const ImageLimits& limits = {});
// Errors name the file.
std::optional<DecodedImage> LoadImageFile(const std::filesystem::path& file, std::string* error,
                                   const ImageLimits& limits = {});

}  // namespace ih

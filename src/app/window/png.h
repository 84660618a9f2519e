#pragma once
// Writes RGBA8 pixels (top row first) as a PNG with libpng.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ih {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace ih

#pragma once
// Writing a whole file so that a crash never leaves half of it: beside the file, then over it.
#include <filesystem>
#include <string>
#include <string_view>

namespace ih {

// False, with nothing left beside the file, when it cannot be written or moved over.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text);

}  // namespace ih

#pragma once
// Where the game's content is when no --content is given: ./content when the current folder
// holds it (a build tree), else the content installed beside the command
// (<prefix>/share/ironhawk/content for <prefix>/bin/ironhawk).
#include <string>

namespace ih {
std::string DefaultContentFolder();
}  // namespace ih

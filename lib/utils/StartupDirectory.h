// The working directory the program started in, read once at start-up; the INI and list paths hang off it.
#pragma once

#include <string>

// Record reads the current directory; Set gives one (tests). Before either, Get is the current directory.
namespace StartupDirectory {
void Record();
void Set(const std::string& directory);
const std::string& Get();
// The directory joined with a file name by "/".
std::string PathOf(const std::string& file);
} // namespace StartupDirectory

// Builds a pack from every regular file of one directory, as the start-up pack is made from data/startup/.
#pragma once

#include <cstddef>
#include <string>

// Writes "<pack name>.pak" into the current directory (replacing it) with the directory's files under their
// own names, in name order. False when the directory can't be read or the pack can't be written.
bool PackDirectory(const std::string& packName, const std::string& directory, std::size_t& fileCount);

// Builds a pack from the files of one directory.
#include "utils/PackDirectory.h"

#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "utils/LzoPackBuilder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Packs a directory's regular files through a builder of format version 2, sorted by name so that
// the order of reading doesn't matter. Write returns no result, so success is judged by the output
// file being there afterwards. An earlier output is removed first, lest it pass for the new one.
bool PackDirectory(const std::string& packName, const std::string& directory, std::size_t& fileCount)
{
    fileCount = 0;
    platform::DirectoryReader reader;
    if (!reader.Open(directory))
        return false;
    std::vector<std::string> files;
    platform::DirectoryEntry entry;
    while (reader.Next(entry)) {
        if (platform::IsRegularFile(directory + "/" + entry.name))
            files.push_back(entry.name);
    }
    std::sort(files.begin(), files.end());
    LzoPackBuilder builder(packName, 2);
    for (const std::string& file : files)
        builder.AddFile(InternedName(file.c_str()), directory + "/" + file);
    const std::string output = packName + ".pak";
    std::remove(output.c_str());
    builder.Write();
    fileCount = files.size();
    return platform::IsRegularFile(output);
}

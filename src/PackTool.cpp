// Builds a pack from the files of one directory: vorlane_pack <pack name> <directory>, writing
// "<pack name>.pak" into the current directory.
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "utils/LzoPackBuilder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: vorlane_pack <pack name> <directory>\n");
        return 2;
    }
    const std::string name = argv[1];
    const std::string directory = argv[2];
    platform::DirectoryReader reader;
    if (!reader.Open(directory)) {
        std::fprintf(stderr, "vorlane_pack: cannot read %s\n", directory.c_str());
        return 1;
    }
    std::vector<std::string> files;
    platform::DirectoryEntry entry;
    while (reader.Next(entry)) {
        const std::string path = directory + "/" + entry.name;
        if (platform::IsRegularFile(path))
            files.push_back(entry.name);
    }
    std::sort(files.begin(), files.end());
    LzoPackBuilder builder(name, 2);
    for (const std::string& file : files)
        builder.AddFile(InternedName(file.c_str()), directory + "/" + file);
    const std::string output = name + ".pak";
    std::remove(output.c_str());
    builder.Write();
    if (!platform::IsRegularFile(output)) {
        std::fprintf(stderr, "vorlane_pack: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("vorlane_pack: %s with %zu files\n", output.c_str(), files.size());
    return 0;
}

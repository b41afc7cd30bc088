// Builds a pack from the files of one directory: vorlane_pack <pack name> <directory>, writing
// "<pack name>.pak" into the current directory.
#include "utils/PackDirectory.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: vorlane_pack <pack name> <directory>\n");
        return 2;
    }
    std::size_t files = 0;
    if (!PackDirectory(argv[1], argv[2], files)) {
        std::fprintf(stderr, "vorlane_pack: could not pack %s into %s.pak\n", argv[2], argv[1]);
        return 1;
    }
    std::printf("vorlane_pack: %s.pak with %zu files\n", argv[1], files);
    return 0;
}

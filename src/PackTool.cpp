// Builds a pack from the files of one directory: vorlane_pack <pack name> <directory>, writing
// "<pack name>.pak" into the current directory. The engine's keyword lists among the files ("materials.lst"
// and the others the engine reads compiled) are compiled first, so that the pack carries their ".adb" forms.
#include "game_engine/render/EngineListCompiler.h"
#include "utils/PackDirectory.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: vorlane_pack <pack name> <directory>\n");
        return 2;
    }
    std::vector<std::string> failed;
    const std::vector<std::string> lists = CompileEngineLists(argv[2], &failed);
    for (const std::string& list : failed)
        std::fprintf(stderr, "vorlane_pack: could not compile %s/%s.lst\n", argv[2], list.c_str());
    if (!failed.empty())
        return 1;
    std::size_t files = 0;
    if (!PackDirectory(argv[1], argv[2], files)) {
        std::fprintf(stderr, "vorlane_pack: could not pack %s into %s.pak\n", argv[2], argv[1]);
        return 1;
    }
    std::printf("vorlane_pack: %s.pak with %zu files (%zu engine lists compiled)\n", argv[1], files,
                lists.size());
    return 0;
}

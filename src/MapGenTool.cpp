// Writes the training map's files into a directory: vorlane_mapgen <directory>. ./run packs the directory
// into "training.pak" next to the start-up pack.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineInitParams.h"
#include "platform/sys/FileSystem.h"
#include "utils/SinCosTables.h"
#include "vlengine/TrainingMapWriter.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: vorlane_mapgen <directory>\n");
        return 2;
    }
    const std::string directory = argv[1];
    if (!platform::IsDirectory(directory) && !platform::MakeDirectory(directory)) {
        std::fprintf(stderr, "vorlane_mapgen: could not make %s\n", directory.c_str());
        return 1;
    }
    BuildSinCosTables();
    std::string error;
    bool written = false;
    {
        // Only mesh authoring runs: no device, and the resource lists are not needed (materials go by name).
        Engine3d engine{EngineInitParams{}};
        engine.InitResources();
        written = TrainingMapWriter::Write(engine, directory, error);
    }
    Engine3d::DestroySingletons();
    if (!written) {
        std::fprintf(stderr, "vorlane_mapgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("vorlane_mapgen: %s written into %s\n", TrainingMapWriter::kMapName, directory.c_str());
    return 0;
}

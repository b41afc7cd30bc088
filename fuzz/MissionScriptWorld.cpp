// A mission script run by the running program's mission engine, offline in the world with the player's
// soldier: its lines build the script's events (objects and soldiers made, moved, dressed, turned, named and
// destroyed, buildings described, waypoints, spawn points, the map and radar, pages, texts and waits), and the
// program's frames play them in the world. The input is the script file, started as an offline mission starts
// its own; after its frames the engine is reset, the waiting lesson starts again, and every object the script
// made goes.
#include "ProgramInWorld.h"

#include "vlclient/scripting/MissionScript.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

namespace {

constexpr const char* kScript = "fuzz_mission.txt";
constexpr const char* kLesson = "training_moving.txt";
// A third of a second of the world: the script's first events run, its objects are made and moved.
constexpr int kFrames = 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The script lies loose in the data folder from the start, so the file database knows it.
    static ProgramInWorld* program = [] { // kept for the whole run
        ProgramInWorld::Setup setup;
        setup.offline = true;
        setup.looseFiles = true;
        setup.prepare = [](const std::string& folder) {
            return bool(std::ofstream(folder + "/" + kScript) << "$begin empty\n$end\n");
        };
        return new ProgramInWorld(std::move(setup));
    }();
    const std::string path = program->Folder() + "/" + kScript;
    const bool inWorld = program->Play(
        [&](int frame) {
            MissionScript* engine = MissionScript::Instance();
            if (engine == nullptr)
                return false;
            if (frame == 0) {
                std::ofstream(path, std::ios::binary | std::ios::trunc)
                    .write(reinterpret_cast<const char*>(data), std::streamsize(size));
                engine->Reset();
                engine->Start(kScript);
                return true;
            }
            if (frame < kFrames)
                return true;
            engine->Reset();
            engine->Start(kLesson);
            return false;
        },
        1);
    if (!inWorld)
        __builtin_trap(); // the script left the program where the player cannot come back into the world
    return 0;
}

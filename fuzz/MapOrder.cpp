// The world server's map order into the running program in the world, with one of the map's files damaged:
// the game controller's phased load (the world's load, the map's objects, the terrain, water and building
// paths, the checksum, the end of the load with the zone's chat lines and experience events), the overhead
// map's continent and the frames of the world on the loaded map. The player's records follow once the map is
// in, as the world server sends them, so that the load can end.
//
// Input: a byte choosing one of the training map's files that its loads read (by name order; past the last,
// none), two bytes (low first) giving the length of the world's payload that carries the order (records
// {16-bit length, message}: begin zoning and load map, as the world server sends them), that payload, and the
// file's new contents. The file is written before the order arrives and put back after the load.
#include "ProgramInWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Frames a load may take before the input's frames end, whether or not it ended.
constexpr int kMaxLoadFrames = 120;
constexpr int kFramesAfter = 2;

struct MapFile {
    std::string path;
    std::string clean;
};

// The map's loose files with what the training map writer wrote, in name order.
std::vector<MapFile> ReadMapFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<MapFile> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && ProgramInWorld::IsLooseMapFile(entry.path().filename().string())) {
            std::ifstream in(entry.path(), std::ios::binary);
            files.push_back({entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {})});
        }
    std::sort(files.begin(), files.end(), [](const MapFile& a, const MapFile& b) { return a.path < b.path; });
    return files;
}

void WriteFile(const std::string& path, const char* bytes, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes, std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A map whose contents are missing or damaged, or whose objects name no parent, ends the program: it
    // starts again, as the player would start it.
    static ProgramInWorld* program = [] { // kept for the whole run
        ProgramInWorld::Setup setup;
        setup.looseFiles = true;
        setup.expectedFatalErrors = {"Failed to find map contents", "Could not load map"};
        return new ProgramInWorld(std::move(setup));
    }();
    static const std::vector<MapFile> files = ReadMapFiles(program->Folder());
    if (size < 3)
        return 0;
    const size_t chosen = data[0];
    const size_t orderSize = std::min<size_t>(data[1] | size_t(data[2]) << 8, size - 3);
    const uint8_t* order = data + 3;
    const char* contents = reinterpret_cast<const char*>(order + orderSize);
    const size_t contentsSize = size - 3 - orderSize;
    const MapFile* damaged = chosen < files.size() ? &files[chosen] : nullptr;

    int playerSentAt = -ProgramInWorld::kMaxEntryFrames;
    const bool inWorld = program->Play(
        [&](int frame) {
            if (frame == 0) {
                if (damaged != nullptr)
                    WriteFile(damaged->path, contents, contentsSize);
                ProgramInWorld::ReceiveFromWorld(order, orderSize);
                return true;
            }
            VorlaneGame* game = VorlaneGame::Get();
            const bool loading = game != nullptr && game->IsMapLoadPending();
            // Once the map is in, the world server names the player's soldier (again when the load made
            // the objects anew), a second apart as long as the load waits for him.
            if (game != nullptr && game->IsMapLoaded() && game->GetPlayerObject() == nullptr &&
                frame - playerSentAt > 60) {
                playerSentAt = frame;
                SetCurrentAvatarMessage current(ProgramInWorld::kPlayerGuid);
                std::vector<uint8_t> payload = program->PlayerRecords();
                const std::vector<uint8_t> named = ProgramInWorld::Records({&current});
                payload.insert(payload.end(), named.begin(), named.end());
                ProgramInWorld::ReceiveFromWorld(payload);
            }
            const bool more = loading && frame < kMaxLoadFrames;
            if (!more && damaged != nullptr)
                WriteFile(damaged->path, damaged->clean.data(), damaged->clean.size());
            return more;
        },
        kFramesAfter);
    if (!inWorld)
        __builtin_trap(); // the input left the program where no world server brings the player back
    return 0;
}

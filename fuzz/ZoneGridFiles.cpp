// Reads arbitrary bytes as a terrain, a water and a drop-pod file of a zone, and queries each grid read.
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "vlclient/game/DropzonManager.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/WaterHeightManager.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands over a heap copy of exactly the input's size, without padding, so that a read past the end
// shows under the sanitizers. The caller keeps size within 32 bits, or the cast would cut the
// length short.
FileBuffer Buffer(const uint8_t* data, size_t size)
{
    auto copy = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    return FileBuffer(InternedName("fuzz.grid"), std::move(copy), static_cast<uint32_t>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    if (size > 0xFFFFFFFFu)
        return 0;
    // Besides ordinary and fractional places there is a negative x, and a pair at 1e30, too large
    // for any integer type: turning it into a cell index without a range check first would be
    // undefined behaviour.
    const float points[][2] = {{0, 0}, {-3, 8191.5f}, {4096, 4096}, {8191.4f, 2.5f}, {1e30f, -1e30f}};

    TerrainMap terrain;
    FileBuffer terrainFile = Buffer(data, size);
    if (terrain.Read(terrainFile))
        for (const auto& point : points)
            terrain.GetHeightAt(point[0], point[1]);

    WaterHeightManager water;
    // Each reader gets a buffer of its own, so it starts at the first byte whatever the one before
    // consumed.
    FileBuffer waterFile = Buffer(data, size);
    if (water.Read(waterFile)) {
        for (const auto& point : points) {
            float height = 0.0f;
            bool second = false;
            water.GetWaterInfoAt(point[0], point[1], height, second);
        }
    }

    DropzonManager drops;
    FileBuffer dropFile = Buffer(data, size);
    if (drops.Read(dropFile)) {
        // Shared by all points, so later calls receive the vector as the earlier ones left it.
        std::vector<DropzonManager::Position> found;
        for (const auto& point : points) {
            float x = 0.0f;
            float y = 0.0f;
            drops.GetDropPodPosition(point[0], point[1], x, y);
            drops.CollectDropPodPositions(300, point[0], point[1], found);
        }
    }
    return 0;
}

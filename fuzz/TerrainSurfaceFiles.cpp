// Reads arbitrary bytes as a terrain surface name list and as a surface tile, then queries the cells.
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<uint8_t[]> Copy(const uint8_t* data, size_t size)
{
    auto copy = std::make_unique<uint8_t[]>(size + 1);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    // The size is cast to 32 bits below, where 0x100000000 would turn into 0.
    if (size > 0xFFFFFFFFu)
        return 0;
    size_t total = 0;
    {
        FileBuffer names(InternedName("fuzz.srf"), Copy(data, size), static_cast<uint32_t>(size), true);
        TerrainSurfaces surfaces;
        surfaces.ReadNames(names);
        // Asks for one index below and one past the list too: with three names, i runs from -1 to
        // 3, and strlen needs a terminated text for each.
        for (int32_t i = -1; i <= int32_t(surfaces.Names().size()); ++i)
            total += std::strlen(surfaces.GetName(i).Text());
    }
    FileBuffer file(InternedName("fuzz0000.srf"), Copy(data, size), static_cast<uint32_t>(size), false);
    SurfaceTile tile;
    if (tile.Read(file)) {
        // Counting in 64 bits keeps the sums from overflowing near the int32_t limits: with
        // originX at INT32_MAX, only x = INT32_MAX - 2 passes the range check.
        for (int64_t y = int64_t(tile.originY) - 2; y < int64_t(tile.originY) + 260; y += 3)
            for (int64_t x = int64_t(tile.originX) - 2; x < int64_t(tile.originX) + 260; x += 3)
                if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
                    if (const uint8_t* cell = tile.CellAt(int32_t(x), int32_t(y)))
                        total += cell[0] + cell[1];
    }
    return total == 0xFFFFFFFFu ? 1 : 0;
}

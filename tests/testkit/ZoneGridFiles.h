// Writers of the water and drop-pod grid files, byte by byte, for the readers' tests, fuzz seeds and
// benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

// Little-endian values appended to a byte string.
class ByteWriter {
public:
    ByteWriter& I32(int32_t value) { return Raw(&value, 4); }
    ByteWriter& F32(float value) { return Raw(&value, 4); }
    ByteWriter& U8(uint8_t value) { return Raw(&value, 1); }
    ByteWriter& U16(uint16_t value) { return Raw(&value, 2); }
    ByteWriter& Raw(const void* data, size_t size)
    {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string bytes;
};

// One layer of a water file: its palette and its rows of runs.
struct WaterRun {
    uint8_t wet;
    uint16_t paletteIndex;
    int32_t length;
};
struct WaterLayer {
    std::vector<float> palette;
    std::vector<std::vector<WaterRun>> rows;
};

inline void AppendWaterLayer(ByteWriter& out, const WaterLayer& layer)
{
    out.I32(static_cast<int32_t>(layer.palette.size()));
    for (float height : layer.palette)
        out.F32(height);
    const bool wideIndex = layer.palette.size() >= 128;
    for (const auto& row : layer.rows)
        for (const WaterRun& run : row) {
            out.U8(run.wet);
            if (run.wet != 0) {
                if (wideIndex)
                    out.U16(run.paletteIndex);
                else
                    out.U8(static_cast<uint8_t>(run.paletteIndex));
            }
            out.I32(run.length);
        }
}

// A water file: the header, the first layer and, when given, the separator and the second layer.
inline std::string WaterFile(int32_t mapSize, int32_t cellSize, const WaterLayer& first,
                             const WaterLayer* second = nullptr)
{
    ByteWriter out;
    out.I32(mapSize).I32(cellSize);
    AppendWaterLayer(out, first);
    if (second != nullptr) {
        out.U8(0);
        AppendWaterLayer(out, *second);
    }
    return out.bytes;
}

// A layer of rows that are all one dry run.
inline WaterLayer DryLayer(int32_t cellsPerSide)
{
    WaterLayer layer;
    layer.rows.assign(static_cast<size_t>(cellsPerSide), {WaterRun{0, 0, cellsPerSide}});
    return layer;
}

// A drop-pod file: the header and one landing position per cell, row by row.
inline std::string DropPodFile(int32_t mapSize, int32_t cellSize,
                               const std::vector<std::pair<float, float>>& cells)
{
    ByteWriter out;
    out.I32(mapSize).I32(cellSize);
    for (const auto& cell : cells)
        out.F32(cell.first).F32(cell.second);
    return out.bytes;
}

} // namespace testkit

// Reading and querying the water grid.
#include "vlclient/game/WaterHeightManager.h"

#include "messages/CharacterMessages.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr const char* kCategory = "WaterHeightManager";

// The cell coordinate of a world coordinate before the division by the cell size: rounded (ties to even) and
// limited to the map. Rows also count one more when the value lies half a unit or more beyond that.
int32_t GridCoordinate(float value, bool roundHalfUp)
{
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    double rounded = std::nearbyint(static_cast<double>(value));
    // The negated comparison also catches NaN, which would fail a plain "less than 0" test and
    // make the integer conversion undefined.
    if (!(rounded >= 0.0))
        rounded = 0.0;
    else if (rounded > 8191.0)
        rounded = 8191.0;
    int32_t coordinate = static_cast<int32_t>(rounded);
    // Undoes a tie that went down: 2.5 was rounded to 2, the difference is 0.5 and the result is
    // 3. A value cut to 8191 gains one as well, so 9000 gives 8192.
    if (roundHalfUp && static_cast<double>(value) - rounded >= 0.5)
        ++coordinate;
    return coordinate;
}

} // namespace

WaterHeightManager::WaterHeightManager() : m_name("")
{
}

WaterHeightManager& WaterHeightManager::Instance()
{
    // Created on the first call and shared by all callers afterwards.
    static WaterHeightManager manager;
    return manager;
}

// The sizes and the name are left as they are; callers that want an empty grid must zero the sizes
// themselves.
void WaterHeightManager::Clear()
{
    m_first = Layer{};
    m_second = Layer{};
    m_hasSecondLayer = false;
}

// The format must take exactly one integer. Zeroed sizes are what GetWaterInfoAt recognises as no
// grid, so after a failure its queries answer false.
void WaterHeightManager::Fail(const char* format, int32_t value)
{
    LogWrite(LOG_ERROR, kCategory, "Load", format, value);
    Clear();
    m_mapSize = m_cellSize = m_cellsPerSide = 0;
}

bool WaterHeightManager::Load(const char* name)
{
    if (name == nullptr)
        return false;
    if (std::strcmp(name, m_name.Text()) == 0)
        return true;
    // The old grid goes before the new name is examined, so a refused name or a missing file does
    // not leave the previous map's water behind.
    Clear();
    m_mapSize = m_cellSize = m_cellsPerSide = 0;
    // The name becomes part of a file name below, hence the test. The log line shows at most 64
    // characters of it.
    if (!IsSafeMapName(name)) {
        LogWrite(LOG_ERROR, kCategory, "Load", "Refused the map name '%.64s'", name);
        // Forgetting the previous name makes a later request for that map read its file again, as
        // its grid has just been cleared.
        m_name = InternedName("");
        return false;
    }
    m_name = InternedName(name);
    FileBuffer file(InternedName((std::string(name) + ".water").c_str()));
    if (file.Data() == nullptr)
        return false;
    return Read(file);
}

bool WaterHeightManager::SetSize(int32_t mapSize, int32_t cellSize)
{
    // The cell size is tested first because it is the divisor later in the condition. A map at
    // least one cell wide gives at least one cell per side. On failure no member changes.
    if (cellSize <= 0 || mapSize < cellSize || mapSize > kMaxMapSize || mapSize / cellSize > kMaxCellsPerSide)
        return false;
    m_mapSize = mapSize;
    m_cellSize = cellSize;
    // A remainder is dropped: a map of 1000 with cells of 300 has 3 cells per side.
    m_cellsPerSide = mapSize / cellSize;
    return true;
}

bool WaterHeightManager::Read(FileBuffer& file)
{
    // The buffer holds the map size and cell size, the first layer, and optionally one separator
    // byte with a second layer. SetSize must succeed before ReadLayer, which takes its row count
    // and row width from m_cellsPerSide.
    Clear();
    int32_t mapSize = 0;
    int32_t cellSize = 0;
    if (!file.ReadBytes(&mapSize, 4) || !file.ReadBytes(&cellSize, 4) || !SetSize(mapSize, cellSize)) {
        Fail("The water header is malformed (cell size %d)", cellSize);
        return false;
    }
    if (!ReadLayer(file, m_first))
        return false;
    // Bytes left after the first layer announce the second; the separator's value is not examined.
    if (file.Remaining() > 0 && !file.AtEnd()) {
        uint8_t separator = 0;
        file.ReadBytes(&separator, 1);
        m_hasSecondLayer = true;
        if (!ReadLayer(file, m_second))
            return false;
    }
    return true;
}

bool WaterHeightManager::ReadLayer(FileBuffer& file, Layer& layer)
{
    int32_t count = 0;
    // The count is checked against the bytes left before anything is allocated: with 40 bytes
    // remaining, at most 10 heights are accepted. Dividing the remainder avoids an overflow in
    // count * 4.
    if (!file.ReadBytes(&count, 4) || count < 0 || static_cast<uint32_t>(count) > file.Remaining() / 4) {
        Fail("The water palette count %d is malformed", count);
        return false;
    }
    layer.paletteCount = count;
    layer.palette.resize(static_cast<size_t>(count));
    if (count > 0 && !file.ReadBytes(layer.palette.data(), static_cast<uint32_t>(count) * 4)) {
        Fail("The water palette of %d heights is cut short", count);
        return false;
    }
    // The index width follows from the palette size: 127 heights use one byte, 128 use two.
    const uint32_t indexBytes = count <= 127 ? 1 : 2;
    layer.rows.resize(static_cast<size_t>(m_cellsPerSide));
    for (int32_t r = 0; r < m_cellsPerSide; ++r) {
        Row& row = layer.rows[static_cast<size_t>(r)];
        int32_t covered = 0;
        while (covered < m_cellsPerSide) {
            // A fresh run each time keeps the height of a dry run at -1, since only wet runs take
            // one from the palette. The index is zeroed because a one-byte read fills just part of
            // it.
            Run run;
            uint16_t index = 0;
            // A run is stored as its wet byte, a palette index only if that byte is not 0, and a
            // four-byte length.
            if (!file.ReadBytes(&run.wet, 1) || (run.wet != 0 && !file.ReadBytes(&index, indexBytes)) ||
                !file.ReadBytes(&run.length, 4)) {
                Fail("The water rows end early in row %d", r);
                return false;
            }
            // Each run must advance the row without passing its end: with 5 of 8 cells covered,
            // lengths 1 to 3 are accepted. Comparing with the remainder avoids overflowing
            // covered.
            if (run.length <= 0 || run.length > m_cellsPerSide - covered) {
                Fail("A water run of %d cells does not fit its row", run.length);
                return false;
            }
            if (run.wet != 0) {
                if (index >= count) {
                    Fail("The water palette index %d is beyond the palette", index);
                    return false;
                }
                run.height = layer.palette[index];
            }
            covered += run.length;
            row.push_back(run);
        }
    }
    return true;
}

const WaterHeightManager::Run* WaterHeightManager::FindRun(const Layer& layer, int32_t row,
                                                           int32_t column) const
{
    // The cast turns a negative row into a huge number, so one test covers both ends.
    if (static_cast<size_t>(row) >= layer.rows.size())
        return nullptr;
    int32_t total = 0;
    for (const Run& run : layer.rows[static_cast<size_t>(row)]) {
        total += run.length;
        if (total >= column)
            return &run;
    }
    return nullptr;
}

bool WaterHeightManager::GetWaterInfoAt(float x, float y, float& height, bool& secondLayer) const
{
    // Set before the first return, so the caller has a defined value even when the answer is
    // false.
    secondLayer = false;
    if (m_mapSize == 0 || m_cellSize == 0)
        return false;
    // y selects the row and x the column. With cells of 64, a y of 130 falls in row 2.
    const int32_t row = GridCoordinate(y, true) / m_cellSize;
    if (row >= m_cellsPerSide)
        return false;
    const int32_t column = GridCoordinate(x, false) / m_cellSize;
    const Run* run = FindRun(m_first, row, column);
    if (run == nullptr)
        return false;
    height = run->height;
    // The second layer is consulted only where the first is wet, and its height then replaces the
    // first one's.
    if (run->wet != 0 && m_hasSecondLayer) {
        if (const Run* second = FindRun(m_second, row, column)) {
            secondLayer = second->wet != 0;
            if (secondLayer)
                height = second->height;
        }
    }
    return run->wet != 0;
}

bool WaterHeightManager::BuildFromCells(int32_t mapSize, int32_t cellSize, int32_t paletteCount,
                                        const uint8_t* wet, const float* heights, int32_t secondPaletteCount,
                                        const uint8_t* secondWet, const float* secondHeights)
{
    Clear();
    // SetSize may have stored its values before a null array is noticed, so the sizes are zeroed
    // again.
    if (!SetSize(mapSize, cellSize) || wet == nullptr || heights == nullptr) {
        m_mapSize = m_cellSize = m_cellsPerSide = 0;
        return false;
    }
    const auto build = [this](Layer& layer, int32_t count, const uint8_t* cellsWet,
                              const float* cellHeights) {
        // Only the count is stored: the palette stays empty, as the heights go straight into the
        // runs.
        layer.paletteCount = count;
        layer.rows.resize(static_cast<size_t>(m_cellsPerSide));
        for (int32_t r = 0; r < m_cellsPerSide; ++r) {
            // The arrays are laid out row by row: with 4 cells per side, row 2 starts at element
            // 8.
            const size_t start = static_cast<size_t>(r) * static_cast<size_t>(m_cellsPerSide);
            Row& row = layer.rows[static_cast<size_t>(r)];
            for (int32_t c = 0; c < m_cellsPerSide; ++c) {
                const uint8_t cellWet = cellsWet[start + static_cast<size_t>(c)];
                // Wet bytes are compared by value: 0, 0, 1, 1 gives two runs of length 2, while 1
                // and 2 would form separate runs though both are wet.
                if (!row.empty() && row.back().wet == cellWet) {
                    ++row.back().length;
                    continue;
                }
                row.push_back(Run{cellWet, 1, cellHeights[start + static_cast<size_t>(c)]});
            }
        }
    };
    build(m_first, paletteCount, wet, heights);
    // Both second arrays are needed; with either one null the grid has a single layer.
    if (secondWet != nullptr && secondHeights != nullptr) {
        m_hasSecondLayer = true;
        build(m_second, secondPaletteCount, secondWet, secondHeights);
    }
    return false;
}

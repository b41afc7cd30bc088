// The terrain grid: loading, cell queries and writing.
#include "vlclient/game/TerrainMap.h"

#include "messages/CharacterMessages.h"
#include "platform/sys/FileSystem.h"
#include "utils/AsciiCase.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Keeps one 16-bit word per terrain cell: bits 0-9 hold the height, bits 10-14 the offset above
// it, bit 15 the flag. World coordinates pass through CellOf and GetCellIndex to a row-major
// index, which the queries use to read the word and mask out their part. Load checks the name and
// hands the file to Read, SetCell packs single words, and Save writes the same bytes that Read
// takes. A failed load leaves a name without a grid, so the queries test for the grid first, and
// their answers without one differ.
constexpr uint32_t kCellCount = TerrainMap::kCellsPerSide * TerrainMap::kCellsPerSide;

// The column (or row) of a coordinate: rounded to the nearest integer, ties to even, then divided by 4
// towards zero; -1 outside the grid.
int32_t CellOf(float value)
{
    // The rounding moves cell borders: 3.5 becomes 4 and falls in cell 1, while 2.5 becomes 2 and
    // stays in cell 0.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // Written as a negated test so that NaN also ends in -1 and the cast below stays in range.
    // Values rounding to -3..-1 pass and truncate to cell 0; 8191.5 rounds to 8192 and is outside.
    if (!(rounded > -TerrainMap::kCellSize && rounded < TerrainMap::kCellsPerSide * TerrainMap::kCellSize))
        return -1;
    return static_cast<int32_t>(rounded) / TerrainMap::kCellSize;
}

std::unique_ptr<uint16_t[]> NewGrid()
{
    // The trailing parentheses zero the 8 MiB of cells; nothrow turns a failed allocation into a
    // null grid that callers test for.
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[kCellCount]());
}

} // namespace

TerrainMap& TerrainMap::Instance()
{
    static TerrainMap map;
    return map;
}

bool TerrainMap::Load(const char* name)
{
    // The name is stored before the checks, so after a refused or failed load GetName still gives
    // it and Clear can make a grid under it.
    m_name = name != nullptr ? name : "";
    m_grid.reset();
    if (m_name.size() < 3 || !AsciiEqualsNoCase(std::string_view(m_name).substr(0, 3), "map"))
        return false;
    if (!IsSafeMapName(m_name)) {
        LogWrite(LOG_ERROR, "TerrainMap", "Load", "Refused the map name '%.64s'", m_name.c_str());
        return false;
    }
    FileBuffer file(InternedName((m_name + ".trn").c_str()));
    return Read(file);
}

bool TerrainMap::Read(FileBuffer& file)
{
    m_grid.reset();
    if (file.Data() == nullptr || file.Size() != kFileSize)
        return false;
    m_grid = NewGrid();
    if (m_grid == nullptr)
        return false;
    // The words are copied as they lie in the file, so its byte order must be the machine's own.
    std::memcpy(m_grid.get(), file.Data(), kFileSize);
    return true;
}

int32_t TerrainMap::GetCellIndex(float x, float y) const
{
    const int32_t column = CellOf(x);
    const int32_t row = CellOf(y);
    if (column < 0 || row < 0)
        return -1;
    // For x = 10, y = 5 the column is 2 and the row 1, giving 2050.
    return row * kCellsPerSide + column;
}

float TerrainMap::GetHeightAt(float x, float y) const
{
    const int32_t index = m_grid != nullptr ? GetCellIndex(x, y) : -1;
    return index < 0 ? 0.0f : static_cast<float>(CellAt(index) & 0x3FF);
}

bool TerrainMap::GetCell(float x, float y, float& height, float& offset, bool& hasOffset) const
{
    // The outputs are set before the lookup, so a caller gets zeros even when there is no cell.
    // The return value is the flag, not success: an unflagged cell returns false with its height
    // filled in.
    height = 0.0f;
    offset = 0.0f;
    hasOffset = false;
    const int32_t index = m_grid != nullptr ? GetCellIndex(x, y) : -1;
    if (index < 0)
        return false;
    const uint16_t cell = CellAt(index);
    height = static_cast<float>(cell & 0x3FF);
    // A word of 0x0864 is 2 * 1024 + 100: height 100, offset 2, flag clear.
    const uint32_t above = (cell >> 10) & 0x1F;
    if (above != 0) {
        offset = static_cast<float>(above);
        hasOffset = true;
    }
    return (cell & 0x8000) != 0;
}

bool TerrainMap::IsFlagSet(float x, float y) const
{
    if (m_grid == nullptr)
        return true;
    const int32_t index = GetCellIndex(x, y);
    return index >= 0 && (CellAt(index) & 0x8000) != 0;
}

bool TerrainMap::HasOffset(float x, float y) const
{
    const int32_t index = m_grid != nullptr ? GetCellIndex(x, y) : -1;
    return index < 0 || (CellAt(index) & 0x7C00) != 0;
}

bool TerrainMap::IsAreaFlagged(float minX, float minY, float maxX, float maxY) const
{
    // An area whose minimum exceeds its maximum takes no sample and also returns true.
    if (m_grid == nullptr)
        return true;
    // Every sample either lies in the grid or ends the walk, so the walk ends within the grid's extent.
    for (float y = minY; y <= maxY; y += kCellSize) {
        for (float x = minX; x <= maxX; x += kCellSize) {
            const int32_t index = GetCellIndex(x, y);
            if (index < 0 || (CellAt(index) & 0x8000) == 0)
                return false;
        }
    }
    return true;
}

void TerrainMap::SetCell(int32_t column, int32_t row, float height, bool flag, float top, bool hasTop)
{
    if (m_grid == nullptr || column < 0 || row < 0 || column >= kCellsPerSide || row >= kCellsPerSide)
        return;
    double h = std::nearbyint(static_cast<double>(height));
    h = h < 0.0 ? 0.0 : (h > 1023.0 ? 1023.0 : h);
    uint32_t offset = 0;
    if (hasTop) {
        // Offset 0 means "no offset", so a top at or below the height is still stored as 1. With
        // height 100, top 105 stores 5 and top 200 is capped at 31.
        const double difference = std::nearbyint(static_cast<double>(top)) - h;
        offset = difference <= 1.0 ? 1u : (difference >= 31.0 ? 31u : static_cast<uint32_t>(difference));
    }
    uint32_t cell = static_cast<uint32_t>(h) + offset * 1024u;
    // A cell written with a top does not get the flag, even when the caller asks for it.
    if (flag && !hasTop)
        cell += 0x8000u;
    m_grid[static_cast<uint32_t>(row * kCellsPerSide + column)] = static_cast<uint16_t>(cell);
}

bool TerrainMap::CreateGeneric()
{
    // Load refuses this name because it does not begin with "map".
    m_name = "Generic";
    m_grid = NewGrid();
    return m_grid != nullptr;
}

bool TerrainMap::Clear()
{
    if (m_name.empty())
        return false;
    m_grid = NewGrid();
    return m_grid != nullptr;
}

void TerrainMap::Release()
{
    m_grid.reset();
    m_name.clear();
}

bool TerrainMap::Save(const std::string& directory) const
{
    if (m_grid == nullptr || m_name.empty())
        return false;
    if (!IsSafeMapName(m_name)) {
        LogWrite(LOG_ERROR, "TerrainMap", "Save", "Refused the map name '%.64s'", m_name.c_str());
        return false;
    }
    const std::string file = m_name + ".trn";
    return platform::WriteFileReplacing(directory.empty() ? file : directory + "/" + file, m_grid.get(),
                                        kFileSize);
}

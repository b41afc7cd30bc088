// Reading and querying the drop-pod grid.
#include "vlclient/game/DropzonManager.h"

#include "messages/CharacterMessages.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "vlclient/game/WaterHeightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Loads a square grid of landing positions and looks them up by map point. SetAndLoadFilename
// remembers the name, opens the file and hands it to Read, which checks the header and the size
// before it stores cells. Both queries limit the point to the map, turn it into cell indices and
// read the cells row by row. A cell size of 0 marks the empty grid and must be ruled out before
// dividing.
constexpr const char* kCategory = "DropzonManager";

float LimitToMap(float value)
{
    // Written as a negation so that NaN also becomes 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 8191.0f ? 8191.0f : value;
}

double Key(const DropzonManager::Position& position)
{
    // Orders by x first and y second while y stays from 0 to below 8192: (2, 5) gives 16389.
    return static_cast<double>(position.x) * 8192.0 + static_cast<double>(position.y);
}

} // namespace

DropzonManager::DropzonManager() : m_name("")
{
}

DropzonManager& DropzonManager::Instance()
{
    static DropzonManager manager;
    return manager;
}

void DropzonManager::Release()
{
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_mapSize = m_cellSize = m_cellsPerSide = 0;
}

bool DropzonManager::SetAndLoadFilename(const char* name)
{
    if (name == nullptr)
        return false;
    if (std::strcmp(name, m_name.Text()) == 0)
        return true;
    Release();
    // The name is checked before it is stored or made into a file name. A refused one resets
    // m_name, so asking for it again is refused again.
    if (*name != '\0' && !IsSafeMapName(name)) {
        LogWrite(LOG_ERROR, kCategory, "SetAndLoadFilename", "Refused the map name '%.64s'", name);
        m_name = InternedName("");
        return false;
    }
    m_name = InternedName(name);
    if (*name == '\0')
        return false;
    FileBuffer file(InternedName((std::string(name) + ".droppod").c_str()));
    if (file.Data() == nullptr)
        return false;
    return Read(file);
}

bool DropzonManager::Read(FileBuffer& file)
{
    Release();
    int32_t mapSize = 0;
    int32_t cellSize = 0;
    // The order matters: a cell size of 0 is rejected before the division. A map at least one cell
    // wide gives one or more cells per side.
    if (!file.ReadBytes(&mapSize, 4) || !file.ReadBytes(&cellSize, 4) || cellSize <= 0 ||
        mapSize < cellSize || mapSize > WaterHeightManager::kMaxMapSize ||
        mapSize / cellSize > WaterHeightManager::kMaxCellsPerSide) {
        LogWrite(LOG_ERROR, kCategory, "SetAndLoadFilename", "The drop-pod header is malformed (%d, %d)",
                 mapSize, cellSize);
        return false;
    }
    const int32_t perSide = mapSize / cellSize;
    const uint64_t count = static_cast<uint64_t>(perSide) * static_cast<uint64_t>(perSide);
    // Tested before the resize, so a short file cannot cause a large allocation. At 8 bytes a
    // cell, 64 cells per side need 32768 bytes.
    if (count * sizeof(Position) > file.Remaining()) {
        LogWrite(LOG_ERROR, kCategory, "SetAndLoadFilename", "The drop-pod file ends before its %d cells",
                 static_cast<int32_t>(count));
        return false;
    }
    m_cells.resize(static_cast<size_t>(count));
    for (Position& cell : m_cells) {
        file.ReadBytes(&cell.x, 4);
        file.ReadBytes(&cell.y, 4);
    }
    // Set only once the cells are filled, so a non-zero cell size means the grid can be read.
    m_mapSize = mapSize;
    m_cellSize = cellSize;
    m_cellsPerSide = perSide;
    return true;
}

bool DropzonManager::GetDropPodPosition(float x, float y, float& outX, float& outY) const
{
    if (m_cellSize == 0)
        return false;
    // With 128-unit cells and 64 per side, the point (300.4, 130) falls in column 2, row 1, which
    // is index 66.
    const int32_t column = static_cast<int32_t>(std::nearbyint(LimitToMap(x))) / m_cellSize;
    const int32_t row = static_cast<int32_t>(std::nearbyint(LimitToMap(y))) / m_cellSize;
    // Still needed after the limit to 8191, because the grid may cover a smaller map.
    if (column < 0 || row < 0 || column >= m_cellsPerSide || row >= m_cellsPerSide)
        return false;
    const Position& cell =
        m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_cellsPerSide) + static_cast<size_t>(column)];
    outX = cell.x;
    outY = cell.y;
    return true;
}

int32_t DropzonManager::CollectDropPodPositions(int32_t radius, float centreX, float centreY,
                                                std::vector<Position>& out) const
{
    out.clear();
    if (m_cellSize == 0)
        return 0;
    const double cx = LimitToMap(centreX);
    const double cy = LimitToMap(centreY);
    // The cell range, limited to the grid so that a huge radius walks no more than the grid.
    const auto cellOf = [this](double value) {
        // Clamped as a double, before the cast, so the value fits the integer. The upper bound is
        // the cell count itself because the ends are exclusive: centre 1000, radius 300 and
        // 128-unit cells give 5 to 10, so cells 5 to 9 are walked.
        const double cell = std::trunc(std::nearbyint(value) / m_cellSize);
        return static_cast<int32_t>(std::clamp(cell, 0.0, static_cast<double>(m_cellsPerSide)));
    };
    const int32_t rowBegin = cellOf(cy - radius);
    const int32_t rowEnd = cellOf(cy + radius);
    const int32_t columnBegin = cellOf(cx - radius);
    const int32_t columnEnd = cellOf(cx + radius);
    for (int32_t row = rowBegin; row < rowEnd; ++row)
        for (int32_t column = columnBegin; column < columnEnd; ++column)
            out.push_back(m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_cellsPerSide) +
                                  static_cast<size_t>(column)]);
    // Sorting brings equal keys together, which std::unique needs to drop every duplicate.
    std::stable_sort(out.begin(), out.end(),
                     [](const Position& a, const Position& b) { return Key(a) < Key(b); });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Position& a, const Position& b) { return Key(a) == Key(b); }),
              out.end());
    return static_cast<int32_t>(out.size());
}

// Reading, writing and addressing one terrain surface tile.
#include "vlengine/SurfaceTile.h"

#include "platform/sys/FileSystem.h"
#include "utils/FileBuffer.h"

#include <cstring>
#include <vector>

// Holds one tile's origin and its zeroed or loaded cells, and turns world points into cell
// addresses. Read and Write share one layout: two 4-byte origins, then the cells row by row.
SurfaceTile::SurfaceTile() : cells(new uint8_t[kCellDataSize]())
{
}

bool SurfaceTile::Read(FileBuffer& file)
{
    // Checked before anything is read, so a short file leaves the origin and cells as they were.
    if (file.Remaining() < kFileSize)
        return false;
    file.ReadBytes(&originX, sizeof(originX));
    file.ReadBytes(&originY, sizeof(originY));
    return file.ReadBytes(cells.get(), kCellDataSize);
}

bool SurfaceTile::Write(const std::string& baseName) const
{
    std::vector<uint8_t> bytes(kFileSize);
    std::memcpy(bytes.data(), &originX, sizeof(originX));
    std::memcpy(bytes.data() + 4, &originY, sizeof(originY));
    std::memcpy(bytes.data() + 8, cells.get(), kCellDataSize);
    return platform::WriteFileReplacing(baseName + ".srf", bytes.data(), bytes.size());
}

uint8_t* SurfaceTile::CellAtIndex(int32_t column, int32_t row)
{
    if (column < 0 || column >= kCellsPerSide || row < 0 || row >= kCellsPerSide)
        return nullptr;
    return cells.get() + (row * kCellsPerSide + column) * kCellBytes;
}

uint8_t* SurfaceTile::CellAt(int32_t x, int32_t y)
{
    // Differences in 64 bits: an origin read from a file may lie anywhere.
    const int64_t column = (int64_t(x) - originX) / 2;
    // Each cell spans two units: with originY 256, y 261 gives 5 / 2, row 2.
    const int64_t row = (int64_t(y) - originY) / 2;
    if (column < 0 || column >= kCellsPerSide || row < 0 || row >= kCellsPerSide)
        return nullptr;
    // The range check above means CellAtIndex can't return null here.
    uint8_t* cell = CellAtIndex(int32_t(column), int32_t(row));
    return cell[0] != 0 ? cell : nullptr;
}

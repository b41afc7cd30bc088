// The terrain grid of the current continent: 2048 x 2048 cells of 4 units, each a height, an offset above it
// and a flag, read from "<map>.trn".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileBuffer;

class TerrainMap {
public:
    static constexpr int32_t kCellsPerSide = 2048;
    static constexpr int32_t kCellSize = 4;
    static constexpr uint32_t kFileSize = kCellsPerSide * kCellsPerSide * 2;

    // The program's terrain grid, empty until a map is loaded.
    static TerrainMap& Instance();

    // Reads "<name>.trn" through the file database. No grid, and false, for a name that does not begin with
    // "map" (any case), an unsafe name, a missing file or a file of another size than kFileSize.
    bool Load(const char* name);
    // Takes the grid from a whole file's buffer; no grid, and false, for a buffer of another size.
    bool Read(FileBuffer& file);
    bool HasGrid() const { return m_grid != nullptr; }
    const std::string& GetName() const { return m_name; }

    // The cell's height; 0 without a grid or outside it.
    float GetHeightAt(float x, float y) const;
    // The cell's flag; the height, and its offset when it has one. False without a grid or outside it.
    bool GetCell(float x, float y, float& height, float& offset, bool& hasOffset) const;
    // True without a grid, false outside it, else the cell's flag.
    bool IsFlagSet(float x, float y) const;
    // True without a grid or outside it, else whether the cell has an offset.
    bool HasOffset(float x, float y) const;
    // True without a grid; else false at the first sample (every 4 units from the minimum corner) that is
    // outside the grid or not flagged.
    bool IsAreaFlagged(float minX, float minY, float maxX, float maxY) const;
    // row * 2048 + column, or -1 outside the grid.
    int32_t GetCellIndex(float x, float y) const;
    // Writes a cell (column and row in 0..2047); no effect without a grid.
    void SetCell(int32_t column, int32_t row, float height, bool flag, float top, bool hasTop);

    // A new all-zero grid named "Generic".
    bool CreateGeneric();
    // A new all-zero grid under the current name; false without a name.
    bool Clear();
    // Frees the grid and empties the name.
    void Release();
    // Writes the grid to "<name>.trn" in the directory (the working directory when empty), replacing an old
    // file only once the new one is whole. False without a grid, without a safe name, or on a write failure.
    bool Save(const std::string& directory = "") const;

private:
    uint16_t CellAt(int32_t index) const { return m_grid[static_cast<uint32_t>(index)]; }

    std::string m_name;
    std::unique_ptr<uint16_t[]> m_grid;
};

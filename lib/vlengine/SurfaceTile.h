// One 256 x 256-unit tile of a terrain surface map: 128 x 128 cells of 4 bytes, each covering 2 x 2 units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileBuffer;

// A cell: byte 0 the primary surface index (0 none), byte 1 the secondary (0 none), bytes 2 and 3 a
// little-endian word with 5-bit blue, green and red in bits 0-14 and the shaded mark in bit 15.
class SurfaceTile {
public:
    static constexpr int32_t kCellsPerSide = 128;
    static constexpr int32_t kCellBytes = 4;
    static constexpr uint32_t kCellDataSize = kCellsPerSide * kCellsPerSide * kCellBytes; // 65,536
    static constexpr uint32_t kFileSize = 8 + kCellDataSize;                              // 65,544
    static constexpr int32_t kTileSize = 256; // world units per side

    SurfaceTile();

    // Reads the origin and the cells from the file's cursor; false (the tile unchanged past what was read)
    // when fewer than kFileSize bytes remain.
    bool Read(FileBuffer& file);
    // Writes "<baseName>.srf" in the same layout; false when the file can't be made.
    bool Write(const std::string& baseName) const;

    // The cell under the world point, or null outside the tile or when its primary index is 0.
    uint8_t* CellAt(int32_t x, int32_t y);
    // The cell at a column and row of the tile, for writers; null outside 0..127.
    uint8_t* CellAtIndex(int32_t column, int32_t row);

    int32_t originX = 0;
    int32_t originY = 0;
    std::unique_ptr<uint8_t[]> cells;
    bool ownsCells = true;
    int32_t lastUse = 0;
};

// Where a drop pod lands on the current drop continent: one landing position per cell, read from
// "<map>.droppod".
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <utility>
#include <vector>

class FileBuffer;

class DropzonManager {
public:
    struct Position {
        float x = 0.0f;
        float y = 0.0f;
    };

    DropzonManager();

    // The program's drop-pod grid, empty until a map is asked for.
    static DropzonManager& Instance();

    // Reads "<name>.droppod" through the file database; the map asked for last is not read again (also
    // when its file was missing). An empty name only releases the cells. False for a null or unsafe name, a
    // missing file or a malformed one (which also leaves the manager empty).
    bool SetAndLoadFilename(const char* name);
    // Reads the cells from a buffer; false, with an Error line and the cells released, when it is malformed.
    bool Read(FileBuffer& file);
    // The landing position of the point's cell; false without cells or outside them.
    bool GetDropPodPosition(float x, float y, float& outX, float& outY) const;
    // The distinct landing positions of the cells within the square of half-size radius around the centre,
    // ascending by x * 8192 + y; returns their number.
    int32_t CollectDropPodPositions(int32_t radius, float centreX, float centreY,
                                    std::vector<Position>& out) const;

    int32_t GetCellSize() const { return m_cellSize; }
    int32_t GetCellsPerSide() const { return m_cellsPerSide; }
    InternedName GetName() const { return m_name; }

private:
    void Release();

    int32_t m_mapSize = 0;
    int32_t m_cellSize = 0;
    int32_t m_cellsPerSide = 0;
    InternedName m_name;
    std::vector<Position> m_cells;
};

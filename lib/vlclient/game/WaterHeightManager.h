// Where the current continent has water and at what height: run-length coded rows of cells in one or two
// layers, read from "<map>.water".
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class FileBuffer;

class WaterHeightManager {
public:
    // Headers beyond these are malformed: the grid would not be a map's.
    static constexpr int32_t kMaxMapSize = 65536;
    static constexpr int32_t kMaxCellsPerSide = 8192;

    struct Run {
        uint8_t wet = 0;
        int32_t length = 0; // in cells
        float height = -1.0f;
    };
    using Row = std::vector<Run>;

    WaterHeightManager();

    // The program's water grid, empty until a map is loaded.
    static WaterHeightManager& Instance();

    // Reads "<name>.water" through the file database; the map loaded last is not read again. False for a
    // null or unsafe name, a missing file or a malformed one (which also leaves the manager empty).
    bool Load(const char* name);
    // Reads the grid from a buffer; false, with an Error line and the manager cleared, when it is malformed.
    bool Read(FileBuffer& file);
    // True when the cell of the point is wet; height is the water height (-1.0 for a dry cell), and
    // secondLayer tells that the cell's second layer is wet too. A row outside the grid leaves height as it
    // was.
    bool GetWaterInfoAt(float x, float y, float& height, bool& secondLayer) const;
    // Builds both layers from one wet byte and one height per cell, row by row (second arrays null for no
    // second layer); runs of equal wet bytes take their first cell's height. Returns false, also once built.
    bool BuildFromCells(int32_t mapSize, int32_t cellSize, int32_t paletteCount, const uint8_t* wet,
                        const float* heights, int32_t secondPaletteCount, const uint8_t* secondWet,
                        const float* secondHeights);
    // Deletes all rows and empties both palettes.
    void Clear();

    int32_t GetMapSize() const { return m_mapSize; }
    int32_t GetCellSize() const { return m_cellSize; }
    int32_t GetCellsPerSide() const { return m_cellsPerSide; }
    bool HasSecondLayer() const { return m_hasSecondLayer; }
    InternedName GetName() const { return m_name; }

private:
    struct Layer {
        int32_t paletteCount = 0;
        std::vector<float> palette;
        std::vector<Row> rows;
    };

    bool ReadLayer(FileBuffer& file, Layer& layer);
    bool SetSize(int32_t mapSize, int32_t cellSize);
    const Run* FindRun(const Layer& layer, int32_t row, int32_t column) const;
    void Fail(const char* format, int32_t value);

    int32_t m_mapSize = 0;
    int32_t m_cellSize = 0;
    int32_t m_cellsPerSide = 0;
    InternedName m_name;
    Layer m_first;
    bool m_hasSecondLayer = false;
    Layer m_second;
};

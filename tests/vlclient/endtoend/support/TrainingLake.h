// The lake the world tests give the training map's water map: the columns west of x 128, from y 64 to y 656,
// its surface at a height of the test's choosing above the map's flat ground; the rest of the map is dry.
#pragma once

#include "testkit/ZoneGridFiles.h"
#include "vlengine/TrainingMapWriter.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace endtoend {

struct TrainingLake {
    static constexpr int32_t kCellSize = 16;
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kFirstRow = 4;
    static constexpr int32_t kLastRow = 40;
    // Its south shore and its east shore.
    static constexpr float kSouthShore = 64.0f;
    static constexpr float kEastShore = 128.0f;

    // Writes the map's water file into the folder the map is packed from.
    static bool Write(const std::string& folder, float surface)
    {
        const int32_t side =
            TrainingMapWriter::kSectionsPerSide * static_cast<int32_t>(TrainingMapWriter::kSectionSize);
        const int32_t cells = side / kCellSize;
        testkit::WaterLayer layer;
        layer.palette = {surface};
        for (int32_t row = 0; row < cells; ++row) {
            if (row >= kFirstRow && row <= kLastRow)
                layer.rows.push_back({{1, 0, kColumns}, {0, 0, cells - kColumns}});
            else
                layer.rows.push_back({{0, 0, cells}});
        }
        std::ofstream file(folder + "/" + TrainingMapWriter::kMapName + ".water", std::ios::binary);
        const std::string bytes = testkit::WaterFile(side, kCellSize, layer);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(file);
    }
};

} // namespace endtoend

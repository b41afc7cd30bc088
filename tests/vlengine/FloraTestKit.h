// Ground-cover test helpers: a loaded surface map whose cells all share one surface and colour, written by
// our own writers and read through the file database into the process's terrain surfaces.
#pragma once

#include "testkit/DiskFileDatabase.h"
#include "utils/SinCosTables.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace floratest {

class SurfaceMap {
public:
    // Tiles (0, 0) .. (1, 1) with every cell of surface index primary and the 15-bit colour word.
    SurfaceMap(const std::vector<std::string>& names, uint8_t primary, uint16_t colour)
    {
        BuildSinCosTables();
        EXPECT_TRUE(TerrainSurfaces::WriteNames(files.directory.File("map07"), names));
        for (int32_t column = 0; column < 2; ++column)
            for (int32_t row = 0; row < 2; ++row) {
                SurfaceTile tile;
                tile.originX = column * 256;
                tile.originY = row * 256;
                for (int32_t r = 0; r < 128; ++r)
                    for (int32_t c = 0; c < 128; ++c) {
                        uint8_t* cell = tile.CellAtIndex(c, r);
                        cell[0] = primary;
                        cell[1] = 0;
                        cell[2] = uint8_t(colour & 0xFF);
                        cell[3] = uint8_t(colour >> 8);
                    }
                const std::string name = TerrainSurfaces::TileFileName("map07", column, row);
                EXPECT_TRUE(tile.Write(files.directory.File(name.substr(0, name.size() - 4))));
            }
        files.Refresh();
        TerrainSurfaces::Instance().Load("map07");
    }
    ~SurfaceMap() { TerrainSurfaces::Instance().Release(); }

    testkit::DiskFileDatabase files;
};

} // namespace floratest

// The map's terrain surface names and the on-demand cache of its surface tiles: which ground covers each
// 2 x 2-unit cell, for footsteps, dust, sounds, surface effects and the detail flora.
#pragma once

#include "game_engine/spatial/SurfaceSource.h"
#include "utils/InternedName.h"
#include "vlengine/SurfaceTile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FileBuffer;

// The nearest cell of one surface around a point, as NearbySurfaces finds it.
struct NearbySurfaceRecord {
    int32_t stamp = -2;
    int32_t surfaceIndex = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float distanceSquared = 0.0f;
};

class TerrainSurfaces final : public SurfaceSource {
public:
    // Tiles kept before the least recently used one is dropped.
    static constexpr size_t kMaxTiles = 32;
    // Tile columns and rows of a map: 32 x 256 = 8192 units.
    static constexpr int32_t kTilesPerSide = 32;
    static constexpr int32_t kDefaultEffectCode = 40;
    // The names chunk's major version that NearbySurfaces answers for.
    static constexpr int32_t kNamesVersion = 2;

    // The process's instance.
    static TerrainSurfaces& Instance();

    TerrainSurfaces();
    ~TerrainSurfaces() override;
    TerrainSurfaces(const TerrainSurfaces&) = delete;
    TerrainSurfaces& operator=(const TerrainSurfaces&) = delete;

    // Reads "<map>.srf" through the file database. A map name that is not safe in a path is refused with an
    // Error line and leaves the queries disabled.
    void Load(const char* mapName);
    // Reads the names chunk of an open list (chunk navigation on) after Load's set-up; false when the file
    // has no "groundcover" chunk.
    bool ReadNames(FileBuffer& file);
    // Forgets every tile and disables the queries.
    void Release();

    // The cell under the point, or null; kind 1 base, 2 road, 3 lake bed, else 0.
    uint8_t* SurfaceAt(int32_t x, int32_t y, int32_t& kind);
    // names[index]; "null" for an index outside the list.
    InternedName GetName(int32_t index) const;

    int32_t GetSurfaceEffectCode(float x, float y) override;
    bool IsBase(float x, float y);
    bool IsRoad(float x, float y);
    bool IsLakebed(float x, float y);
    // All three colours 0xff808080 and true when the cell under the point is shaded; otherwise nothing is
    // written.
    bool GetShadeColors(float x, float y, uint32_t colors[3]);
    // The most common surface index (1..15, not base, road or lake bed) of the area sampled every 2 units;
    // the lower index wins a tie; 0 when none. out is set to 0.
    int32_t DominantSurface(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& out);
    // The nearest cell of each surface within the half-size around the centre, sampled every 2 units. The
    // records stay valid until the next query. Answers the number of surfaces found.
    int32_t NearbySurfaces(float centreX, float centreY, int32_t halfSize,
                           std::vector<NearbySurfaceRecord*>& output);

    // Writes "<baseName>.srf": the names chunk "groundcover" 2.0. False when the file can't be made.
    static bool WriteNames(const std::string& baseName, const std::vector<std::string>& names);
    // The effect code of one surface name.
    static int32_t EffectCodeOf(const char* name);
    // "<map><column %02d><row %02d>.srf".
    static std::string TileFileName(const char* mapName, int32_t column, int32_t row);

    InternedName MapName() const { return m_mapName; }
    int32_t Version() const { return m_version; }
    bool Enabled() const { return m_enabled; }
    size_t CachedTileCount() const { return m_tiles.size(); }
    const std::vector<InternedName>& Names() const { return m_names; }
    // How many tile files were read since construction.
    int32_t TileReads() const { return m_tileReads; }

private:
    // The cell under a rounded float point.
    uint8_t* CellAtPoint(float x, float y);
    SurfaceTile* ReadTile(int32_t column, int32_t row);
    void DropLeastRecentlyUsed(int32_t keptKey);

    InternedName m_mapName{"null"};
    int32_t m_version = 0;
    int32_t m_cachedKey = -1;
    SurfaceTile* m_cachedTile = nullptr;
    std::map<int32_t, SurfaceTile*> m_tiles; // a null tile records a tile file that does not exist
    std::vector<InternedName> m_names;
    bool m_enabled = false;
    bool m_hasVolcanicArea = false;
    int32_t m_volcanicArea[4] = {0, 0, 0, 0};
    int32_t m_volcanicIndex = -1;
    int32_t m_baseIndex = -1;
    int32_t m_roadIndex = -1;
    int32_t m_lakebedIndex = -1;
    std::map<int32_t, int32_t> m_effectCodes;
    int32_t m_useCounter = 0;
    int32_t m_tileReads = 0;
    // NearbySurfaces' records, one per surface index, and the stamp of the current query.
    NearbySurfaceRecord m_nearby[256];
    int32_t m_queryStamp = 0;
};

// Loading the surface names, the tile cache and the surface queries.
#include "vlengine/TerrainSurfaces.h"

#include "messages/CharacterMessages.h"
#include "platform/sys/FileSystem.h"
#include "utils/ChunkWriter.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Answers which ground surface lies under a world point. Load reads the map's name list, which
// gives each surface its index and effect code and switches the queries on; until then SurfaceAt
// finds nothing. Point and area queries all go through SurfaceAt, which reads tile files on demand
// and keeps them in m_tiles, with m_cachedTile as a shortcut to the last one used. m_tiles owns
// the tiles, so a cell pointer is good only until a later lookup drops its tile or Release runs.
constexpr const char* kCategory = "TerrainSurfaces";

// A float coordinate rounded to the nearest integer; false for one that no cell can lie under.
bool RoundCoordinate(float value, int32_t& out)
{
    // Written as a negated comparison so that NaN is refused too; values below 1e9 in size fit an
    // int32_t after rounding.
    if (!(std::fabs(value) < 1.0e9f))
        return false;
    out = static_cast<int32_t>(std::lround(value));
    return true;
}

bool IsNameSeparator(uint8_t c)
{
    return c == 0 || c == '\r' || c == '\n';
}

} // namespace

TerrainSurfaces& TerrainSurfaces::Instance()
{
    static TerrainSurfaces instance;
    return instance;
}

TerrainSurfaces::TerrainSurfaces() = default;

TerrainSurfaces::~TerrainSurfaces()
{
    Release();
}

// Column and row take at least two digits each: map09 with column 3 and row 12 gives
// "map090312.srf".
std::string TerrainSurfaces::TileFileName(const char* mapName, int32_t column, int32_t row)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d%02d.srf", column, row);
    return std::string(mapName) + digits;
}

// The first match wins, so the order of the tests matters: "lava_rock" gets 42, not the 19 of
// rock. The strstr tests respect case, while the two whole-name tests ignore it.
int32_t TerrainSurfaces::EffectCodeOf(const char* name)
{
    if (std::strstr(name, "grass"))
        return 41;
    if (std::strstr(name, "lava"))
        return 42;
    if (std::strstr(name, "rock"))
        return 19;
    if (strcasecmp(name, "desert_dirt") == 0 || std::strstr(name, "shore"))
        return 44;
    if (strcasecmp(name, "arctic_dirt") == 0 || std::strstr(name, "ice") || std::strstr(name, "snow"))
        return 43;
    return kDefaultEffectCode;
}

void TerrainSurfaces::Load(const char* mapName)
{
    m_version = 0;
    m_mapName = InternedName(mapName);
    // The tiles must go with the old map, since their keys hold only column and row and would
    // match the new map's tiles. This also clears m_enabled, so a refused name or a missing list
    // leaves the queries off.
    Release();
    m_names.clear();
    m_hasVolcanicArea = std::strcmp(m_mapName.Text(), "map09") == 0;
    if (m_hasVolcanicArea) {
        m_volcanicArea[0] = 3000;
        m_volcanicArea[1] = 3000;
        m_volcanicArea[2] = 5000;
        m_volcanicArea[3] = 5000;
    }
    if (!IsSafeMapName(m_mapName.Text())) {
        LogWrite(LOG_ERROR, kCategory, "Load", "Refused the map name '%.64s'", m_mapName.Text());
        return;
    }
    const std::string fileName = std::string(m_mapName.Text()) + ".srf";
    FileBuffer file(InternedName(fileName.c_str()), true);
    if (file.Data() != nullptr)
        ReadNames(file);
}

// Reads the "groundcover" chunk: a count, then names parted by zero bytes or line ends. Names are
// numbered from 1, because 0 in a cell means no surface.
bool TerrainSurfaces::ReadNames(FileBuffer& file)
{
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!file.FindChunk("groundcover", major, minor))
        return false;
    m_version = major;

    int32_t count = 0;
    if (file.Remaining() < sizeof(count) || !file.ReadBytes(&count, sizeof(count)))
        count = 0;
    // Every name takes at least its terminator; the rest of the list reads "null".
    std::vector<uint8_t> body(file.Remaining());
    if (!body.empty())
        file.ReadBytes(body.data(), static_cast<uint32_t>(body.size()));
    // No cell byte equals -1, so a surface the list doesn't name never matches in IsBase, IsRoad
    // or IsLakebed.
    m_baseIndex = m_roadIndex = m_lakebedIndex = -1;
    m_volcanicIndex = -1;
    size_t at = 0;
    // More names than bytes can only read "null" past the end; the surface indices stop at 255 anyway.
    const int32_t names = count < 0 ? 0 : (count > 65535 ? 65535 : count);
    for (int32_t i = 1; i <= names; ++i) {
        // Runs of separators are skipped whole, so an empty name takes no index: "base\r\nroad"
        // and a zero byte give base 1 and road 2.
        while (at < body.size() && IsNameSeparator(body[at]))
            ++at;
        size_t end = at;
        while (end < body.size() && !IsNameSeparator(body[end]))
            ++end;
        InternedName name("null");
        // A name needs its separator; one cut off by the end of the data reads "null", as do all
        // those still counted after it.
        if (end < body.size()) {
            name = InternedName(std::string(body.begin() + long(at), body.begin() + long(end)).c_str());
            at = end + 1;
        } else {
            at = body.size();
        }
        if (strcasecmp(name.Text(), "base") == 0)
            m_baseIndex = i;
        else if (strcasecmp(name.Text(), "road") == 0)
            m_roadIndex = i;
        else if (strcasecmp(name.Text(), "lakebed") == 0)
            m_lakebedIndex = i;
        else if (strcasecmp(name.Text(), "volcanic_scorched") == 0)
            m_volcanicIndex = i;
        m_names.push_back(name);
    }
    m_enabled = true;
    // m_names counts from 0 and surfaces from 1, hence the i + 1.
    for (size_t i = 0; i < m_names.size(); ++i)
        m_effectCodes[int32_t(i + 1)] = EffectCodeOf(m_names[i].Text());
    return true;
}

// Deletes every tile and clears the shortcut with them, as m_cachedTile points at a tile m_tiles
// owns. The names stay; Load clears them itself.
void TerrainSurfaces::Release()
{
    m_cachedKey = -1;
    m_cachedTile = nullptr;
    m_enabled = false;
    for (auto& entry : m_tiles)
        delete entry.second;
    m_tiles.clear();
    m_effectCodes.clear();
}

SurfaceTile* TerrainSurfaces::ReadTile(int32_t column, int32_t row)
{
    const std::string fileName = TileFileName(m_mapName.Text(), column, row);
    FileBuffer file(InternedName(fileName.c_str()), false);
    if (file.Data() == nullptr)
        return nullptr;
    ++m_tileReads;
    // Exactly one tile's size is required, so the Read below can't run short. The caller becomes
    // the owner of the tile.
    if (file.Size() != SurfaceTile::kFileSize) {
        LogWrite(LOG_ERROR, kCategory, "SurfaceAt", "'%s' has %u bytes, not %u", fileName.c_str(),
                 file.Size(), SurfaceTile::kFileSize);
        return nullptr;
    }
    auto* tile = new SurfaceTile;
    tile->Read(file);
    return tile;
}

// Finds the tile with the smallest use stamp by a walk over the whole map. The tile under keptKey
// is passed over because the caller has just loaded it and is about to use it, though it isn't
// stamped yet.
void TerrainSurfaces::DropLeastRecentlyUsed(int32_t keptKey)
{
    auto oldest = m_tiles.end();
    for (auto entry = m_tiles.begin(); entry != m_tiles.end(); ++entry) {
        if (entry->second == nullptr || entry->first == keptKey)
            continue;
        if (oldest == m_tiles.end() || entry->second->lastUse < oldest->second->lastUse)
            oldest = entry;
    }
    // A tile that has never been stamped past the first use is kept.
    if (oldest == m_tiles.end() || oldest->second->lastUse == 0)
        return;
    // The shortcut is cleared before the delete, or the next lookup of the same key would return a
    // freed tile.
    if (m_cachedTile == oldest->second) {
        m_cachedTile = nullptr;
        m_cachedKey = -1;
    }
    delete oldest->second;
    m_tiles.erase(oldest);
}

// Finds the tile by the shortcut, then the map, then the file. Null means no names loaded, no tile
// or no primary surface there. kind is set only once a tile is found, so callers start it at 0.
uint8_t* TerrainSurfaces::SurfaceAt(int32_t x, int32_t y, int32_t& kind)
{
    if (!m_enabled)
        return nullptr;
    const int32_t column = x / SurfaceTile::kTileSize;
    const int32_t row = y / SurfaceTile::kTileSize;
    // Row 3, column 5 gives 3 * 32 + 5 = 101. The shift is done unsigned because the range check
    // comes only later and the row may still be negative.
    const int32_t key = int32_t(uint32_t(row) << 5) | column;
    SurfaceTile* tile = nullptr;
    if (key == m_cachedKey && m_cachedTile != nullptr) {
        tile = m_cachedTile;
    } else {
        const auto found = m_tiles.find(key);
        if (found != m_tiles.end()) {
            m_cachedKey = key;
            m_cachedTile = found->second;
            tile = found->second;
        } else {
            if (column < 0 || column >= kTilesPerSide || row < 0 || row >= kTilesPerSide)
                return nullptr;
            tile = ReadTile(column, row);
            // A null is stored as well, so that a missing or wrongly sized file isn't opened again
            // at each query.
            m_tiles[key] = tile;
            if (tile != nullptr) {
                m_cachedKey = key;
                m_cachedTile = tile;
            }
            if (m_tiles.size() > kMaxTiles)
                DropLeastRecentlyUsed(key);
        }
    }
    if (tile == nullptr)
        return nullptr;
    // A rising counter serves as the time of use that DropLeastRecentlyUsed compares.
    tile->lastUse = m_useCounter++;
    kind = 0;
    uint8_t* cell = tile->CellAt(x, y);
    if (cell == nullptr)
        return nullptr;
    const int32_t primary = cell[0];
    if (primary == m_baseIndex)
        kind = 1;
    if (primary == m_roadIndex)
        kind = 2;
    if (primary == m_lakebedIndex)
        kind = 3;
    return cell;
}

// Takes a position in m_names, counted from 0, so a surface index from a cell must be lowered by 1
// first.
InternedName TerrainSurfaces::GetName(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_names.size())
        return InternedName("null");
    return m_names[size_t(index)];
}

uint8_t* TerrainSurfaces::CellAtPoint(float x, float y)
{
    int32_t ix = 0;
    int32_t iy = 0;
    if (!RoundCoordinate(x, ix) || !RoundCoordinate(y, iy))
        return nullptr;
    int32_t kind = 0;
    return SurfaceAt(ix, iy, kind);
}

int32_t TerrainSurfaces::GetSurfaceEffectCode(float x, float y)
{
    const uint8_t* cell = CellAtPoint(x, y);
    if (cell == nullptr)
        return kDefaultEffectCode;
    // Uses find rather than [], which would add an entry for a surface the list doesn't name.
    const auto found = m_effectCodes.find(cell[0]);
    return found != m_effectCodes.end() ? found->second : kDefaultEffectCode;
}

bool TerrainSurfaces::IsBase(float x, float y)
{
    const uint8_t* cell = CellAtPoint(x, y);
    return cell != nullptr && cell[0] == m_baseIndex;
}

bool TerrainSurfaces::IsRoad(float x, float y)
{
    const uint8_t* cell = CellAtPoint(x, y);
    return cell != nullptr && cell[0] == m_roadIndex;
}

bool TerrainSurfaces::IsLakebed(float x, float y)
{
    const uint8_t* cell = CellAtPoint(x, y);
    return cell != nullptr && cell[0] == m_lakebedIndex;
}

bool TerrainSurfaces::GetShadeColors(float x, float y, uint32_t colors[3])
{
    // Bit 7 of byte 3 is bit 15 of the cell's little-endian word, the shaded mark. The colours
    // handed out are a fixed mid grey, not the cell's own 5-bit colour.
    const uint8_t* cell = CellAtPoint(x, y);
    if (cell == nullptr || (cell[3] & 0x80) == 0)
        return false;
    colors[0] = colors[1] = colors[2] = 0xff808080u;
    return true;
}

// Counts the primary surfaces of the cells in the area and returns the most frequent one, leaving
// out base, road and lakebed; 0 when nothing else is found.
int32_t TerrainSurfaces::DominantSurface(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& out)
{
    out = 0;
    // Slot 0 is never counted up, so it serves as the zero that the first real surface has to
    // beat.
    int32_t counts[16] = {};
    // In 64 bits, so that an area near the integer limits ends.
    for (int64_t cx = x; cx < int64_t(x) + width; cx += 2) {
        for (int64_t cy = y; cy < int64_t(y) + height; cy += 2) {
            int32_t kind = 0;
            const uint8_t* cell = SurfaceAt(int32_t(cx), int32_t(cy), kind);
            if (cell == nullptr)
                continue;
            const int32_t primary = cell[0];
            // Inside the volcanic area, surface 16 is counted under the index of
            // "volcanic_scorched"; elsewhere indices above 15 are ignored, as counts has no slot
            // for them.
            if (primary >= 1 && primary <= 15) {
                ++counts[primary];
            } else if (m_hasVolcanicArea && primary == 16 && cx >= m_volcanicArea[0] &&
                       cy >= m_volcanicArea[1] && cx <= m_volcanicArea[2] && cy <= m_volcanicArea[3] &&
                       m_volcanicIndex >= 1 && m_volcanicIndex < 16) {
                ++counts[m_volcanicIndex];
            }
        }
    }
    int32_t best = 0;
    for (int32_t index = 1; index <= 15; ++index) {
        if (index == m_baseIndex || index == m_roadIndex || index == m_lakebedIndex)
            continue;
        // The strict comparison lets the lower index win a tie.
        if (counts[index] > counts[best])
            best = index;
    }
    return counts[best] > 0 ? best : 0;
}

// Adds one record per surface found in the square, holding its sample point nearest the centre.
// The records live in m_nearby and are reused, so a later query that meets the same surface
// overwrites what an earlier output points to.
int32_t TerrainSurfaces::NearbySurfaces(float centreX, float centreY, int32_t halfSize,
                                        std::vector<NearbySurfaceRecord*>& output)
{
    if (m_version != kNamesVersion)
        return 0;
    // A new stamp makes all earlier records stale at once, without clearing m_nearby.
    ++m_queryStamp;
    int32_t cx = 0;
    int32_t cy = 0;
    if (!RoundCoordinate(centreX, cx) || !RoundCoordinate(centreY, cy) || halfSize < 0)
        return int32_t(output.size());
    const InternedName defaultName("default");
    for (int64_t y = int64_t(cy) - halfSize; y <= int64_t(cy) + halfSize; y += 2) {
        // Both ends are included: centre 10 with halfSize 3 visits 7, 9, 11 and 13.
        for (int64_t x = int64_t(cx) - halfSize; x <= int64_t(cx) + halfSize; x += 2) {
            int32_t kind = 0;
            const uint8_t* cell = SurfaceAt(int32_t(x), int32_t(y), kind);
            if (cell == nullptr)
                continue;
            // The secondary surface is preferred; the primary stands in when the secondary is 0 or
            // is named "default".
            int32_t surface = cell[1];
            if (surface != 0 && cell[0] != 0 && GetName(surface - 1) == defaultName)
                surface = cell[0];
            if (surface == 0)
                surface = cell[0];
            if (surface == 0)
                continue;
            const float dx = centreX - float(x);
            const float dy = centreY - float(y);
            // The squared distance is enough for comparing and saves the root.
            const float distance = dx * dx + dy * dy;
            NearbySurfaceRecord& record = m_nearby[surface];
            // An old stamp means this query meets the surface for the first time, so the record is
            // started afresh and put out just once; later samples only move it closer.
            if (record.stamp != m_queryStamp) {
                record = {m_queryStamp, surface, float(x), float(y), 0.0f, distance};
                output.push_back(&record);
            } else if (distance < record.distanceSquared) {
                record.distanceSquared = distance;
                record.x = float(x);
                record.y = float(y);
            }
        }
    }
    return int32_t(output.size());
}

// Writes the list under a temporary name and then moves it into place, so a failed write doesn't
// leave a half-written list under the real name.
bool TerrainSurfaces::WriteNames(const std::string& baseName, const std::vector<std::string>& names)
{
    const std::string path = baseName + ".srf";
    const std::string temporary = path + ".tmp";
    {
        ChunkWriter writer;
        if (!writer.Open(temporary, true)) {
            LogWrite(LOG_ERROR, kCategory, "WriteNames", "Couldn't create '%s'", temporary.c_str());
            return false;
        }
        writer.BeginChunk("groundcover", 2, 0);
        const auto count = static_cast<int32_t>(names.size());
        writer.Write(&count, sizeof(count));
        // The size + 1 writes the closing zero byte, the separator ReadNames needs after each
        // name.
        for (const std::string& name : names)
            writer.Write(name.c_str(), static_cast<uint32_t>(name.size() + 1));
        writer.EndChunk();
        writer.Close();
    }
    if (!platform::MoveFile(temporary, path)) {
        platform::RemoveFile(temporary);
        LogWrite(LOG_ERROR, kCategory, "WriteNames", "Couldn't replace '%s'", path.c_str());
        return false;
    }
    return true;
}

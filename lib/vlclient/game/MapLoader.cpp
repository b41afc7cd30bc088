// Reading, editing and saving the map script, and placing map meshes.
#include "vlclient/game/MapLoader.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CharacterMessages.h"
#include "platform/sys/FileSystem.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/IdAllocator.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"
#include "vlengine/WorldEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// Turns a map's script into records and places meshes in the engine's quadtrees. The constructor
// picks the tiling and runs the script, and each accepted line comes back through CommandCallback
// as one record. CreateScriptObjects makes game objects from the records, while the editor methods
// change the same list and mirror it as markers once AttachEditor has supplied a quadtree. Moving
// and deleting act on the selection, an index into that list. SaveScript writes the list back in
// the form the constructor reads.
constexpr const char* kCategory = "MapLoader";
// 1/16384 turn per degree, and back.
constexpr double kUnitsPerDegree = 45.511112;
constexpr double kDegreesPerUnit = 0.02197265625;

struct TiledSpace {
    const char* map;
    int32_t tiles;
    float tileSize;
};
// Tiles times tile size gives 8192 units a side in each row, for example 8 * 1024 and 2 * 4096.
constexpr TiledSpace kTiledSpaces[] = {{"map14", 8, 1024.0f}, {"map15", 2, 4096.0f}, {"map16", 4, 2048.0f}};

// Degrees to angle units, rounded; a value no angle can hold reads 0.
int32_t YawUnits(double degrees)
{
    // 90 degrees gives 4096 and -90 gives -4096; the result is not wrapped to one turn. The limit
    // below stays inside int32_t, so the cast is defined.
    const double units = std::round(degrees * kUnitsPerDegree);
    return std::isfinite(units) && std::fabs(units) < 2.0e9 ? int32_t(units) : 0;
}

bool InsideTile(float value, float tileSize)
{
    return value >= 0.0f && value <= tileSize;
}

} // namespace

MapLoader::MapLoader(InternedName mapName, WorldEngine* engine) : m_engine(engine), m_mapName(mapName)
{
    // Id 0 is what CommandCallback checks for, so the two must change together.
    AddToken(InternedName("scriptobject"), 0);
    for (const TiledSpace& space : kTiledSpaces) {
        if (strcasecmp(mapName.Text(), space.map) == 0) {
            m_tiled = true;
            m_tilesX = m_tilesY = space.tiles;
            m_tileSize = space.tileSize;
        }
    }
    // The name becomes part of a file name in the batch command, so it is checked before the
    // parser sees it.
    if (!IsSafeMapName(mapName.Text())) {
        LogWrite(LOG_ERROR, kCategory, "MapLoader", "Refused the map name '%.64s'", mapName.Text());
        return;
    }
    CommandParser* parser = CommandParser::Global();
    if (parser == nullptr)
        return;
    // The guard has to be alive while Execute runs, as it is what restricts the commands the
    // script may use.
    const ScriptRunGuard guard(nullptr, parser, this, nullptr);
    parser->Execute("batch script_%s.lst", mapName.Text());
}

MapLoader::~MapLoader() = default;

void MapLoader::CommandCallback(int id, const std::vector<std::string>& args)
{
    if (id != 0 || args.size() != 7)
        return;
    ScriptObjectRecord record;
    record.type = InternedName(args[1].c_str());
    record.name = InternedName(args[2].c_str());
    // The counter only goes up, also after deletions, so an index is not reused and can serve as
    // the marker's id in the editor quadtree.
    record.index = m_nextIndex++;
    // atof reads text that is no number as 0, so such a token does not reject the line.
    record.position = {float(std::atof(args[3].c_str())), float(std::atof(args[4].c_str())),
                       float(std::atof(args[5].c_str()))};
    record.angles[2] = YawUnits(std::atof(args[6].c_str()));
    m_records.push_back(record);
}

int32_t MapLoader::PlaceMesh(EngineHandle* quadTree, InternedName meshName, int32_t id,
                             const Vector3d& position, const Vector3d& scale, const int32_t angles[3])
{
    if (m_engine == nullptr || !m_tiled)
        return PlaceObject(quadTree, meshName, id, position, scale, angles);
    // A mesh outside the base tile is not placed, and its id is handed back unchanged for the next
    // mesh.
    if (!InsideTile(position.x, m_tileSize) || !InsideTile(position.y, m_tileSize))
        return id;
    for (int32_t row = 0; row < m_tilesY; ++row) {
        for (int32_t column = 0; column < m_tilesX; ++column) {
            // On map16, a mesh at (100, 200) gets its copy for column 1, row 2 at (2148, 4296),
            // with id + (2 * 4 + 1) * 100000 = id + 900000. Base ids below kTileIdStep keep the
            // copies of different tiles apart.
            const Vector3d copy{position.x + float(column) * m_tileSize, position.y + float(row) * m_tileSize,
                                position.z};
            m_engine->AddQuadTree(quadTree, meshName, id + (row * m_tilesX + column) * kTileIdStep, copy,
                                  scale, angles);
        }
    }
    return id + 1;
}

int32_t MapLoader::PlaceObject(EngineHandle* quadTree, InternedName meshName, int32_t id,
                               const Vector3d& position, const Vector3d& scale, const int32_t angles[3])
{
    if (m_engine != nullptr && m_engine->LocateMeshSystem(meshName) != nullptr)
        m_engine->AddQuadTree(quadTree, meshName, id, position, scale, angles);
    return id + 1;
}

void MapLoader::CreateScriptObjects(GameObjectManager& objectManager, IdAllocator& idPool)
{
    for (const ScriptObjectRecord& record : m_records) {
        // 0 stands for no guid here, which lets the failure branch tell an empty pool from a
        // failed creation and release only what was allocated.
        uint16_t guid = 0;
        GameObject* object = nullptr;
        if (idPool.Allocate(guid))
            object = objectManager.CreateGameObject(record.name, guid, 0);
        if (object == nullptr) {
            if (guid != 0)
                idPool.Release(guid);
            DebugMessage("FAILED TO CREATE SCRIPT OBJECT: %s!!!!\n", record.name.Text());
            continue;
        }
        object->SetPosition(record.position);
        object->SetOrientation(EulerAngles16{record.angles[0], record.angles[1], record.angles[2]});
        object->SetScale({1.0f, 1.0f, 1.0f});
    }
}

void MapLoader::PlaceScriptMesh(const ScriptObjectRecord& record)
{
    // Until an editor tree is attached this does nothing, so records can be added without one.
    if (m_editorTree == nullptr || m_engine == nullptr)
        return;
    const InternedName mesh =
        m_engine->LocateMeshSystem(record.name) != nullptr ? record.name : InternedName("bolt_driver");
    m_engine->AddQuadTree(m_editorTree, mesh, record.index, record.position, {1.0f, 1.0f, 1.0f},
                          record.angles);
}

void MapLoader::AttachEditor(EngineHandle* quadTree)
{
    // The pointer is kept for later additions, moves and deletions, so the tree must outlive the
    // editing.
    m_editorTree = quadTree;
    for (const ScriptObjectRecord& record : m_records)
        PlaceScriptMesh(record);
}

const char* MapLoader::GetEditorStatus()
{
    if (!HasSelection()) {
        std::snprintf(m_statusText, sizeof(m_statusText), "None selected");
        return m_statusText;
    }
    if (m_engine != nullptr) {
        // The spheres are drawn as a side effect of asking for the status, and only while
        // something is selected. The selected record gets its own colour.
        for (size_t i = 0; i < m_records.size(); ++i)
            m_engine->DebugSphere(m_records[i].position, 2.0f,
                                  int32_t(i) == m_selectedIndex ? 0xFFFF00u : 0x808080u, 0.00001f);
    }
    const ScriptObjectRecord& record = m_records[size_t(m_selectedIndex)];
    std::snprintf(m_statusText, sizeof(m_statusText), "scriptobject %s %s %0.2f %0.2f %0.2f %0.2f",
                  record.type.Text(), record.name.Text(), record.position.x, record.position.y,
                  record.position.z, double(record.angles[2]) * kDegreesPerUnit);
    // The text lives in a member buffer that the next call overwrites.
    return m_statusText;
}

void MapLoader::AddScriptObject(InternedName name, InternedName type, const Vector3d& position,
                                const int32_t angles[3])
{
    ScriptObjectRecord record;
    record.type = type;
    record.name = name;
    record.index = m_nextIndex++;
    record.position = position;
    // Only the yaw is taken, because a script line has no room for the other two angles.
    record.angles[2] = angles[2];
    m_records.push_back(record);
    m_selectedIndex = int32_t(m_records.size()) - 1;
    PlaceScriptMesh(record);
}

void MapLoader::SelectNearest(const Vector3d& point)
{
    m_selectedIndex = -1;
    // Distances are compared squared, so the reach is about 31623 units, the root of 1.0e9.
    // Nothing nearer than that leaves no selection, and the earlier record wins a tie.
    float best = 1.0e9f;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const Vector3d d = m_records[i].position - point;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < best) {
            best = distance;
            m_selectedIndex = int32_t(i);
        }
    }
}

void MapLoader::MoveSelected(const Vector3d& position, const int32_t angles[3])
{
    if (!HasSelection())
        return;
    ScriptObjectRecord& record = m_records[size_t(m_selectedIndex)];
    record.position = position;
    record.angles[0] = record.angles[1] = 0;
    record.angles[2] = angles[2];
    if (m_editorTree != nullptr && m_engine != nullptr) {
        // The marker is removed and placed again under the same id; without the removal the old
        // one would stay behind.
        m_engine->DeleteFromQuadTree(m_editorTree, record.index);
        PlaceScriptMesh(record);
    }
}

void MapLoader::DeleteSelected()
{
    if (!HasSelection())
        return;
    // The marker goes first, since its id is read from the record that is erased next.
    if (m_editorTree != nullptr && m_engine != nullptr)
        m_engine->DeleteFromQuadTree(m_editorTree, m_records[size_t(m_selectedIndex)].index);
    m_records.erase(m_records.begin() + m_selectedIndex);
    // Left alone, the index would point at the record that moved into the gap.
    m_selectedIndex = -1;
}

std::string MapLoader::ScriptText() const
{
    std::string text;
    char line[1024];
    for (const ScriptObjectRecord& record : m_records) {
        // Two decimals are enough for the yaw: they are off by at most 0.005 degrees, about 0.23
        // units, so reading the line rounds back to the same unit. Positions are kept to
        // hundredths.
        std::snprintf(line, sizeof(line), "scriptobject %s %s %0.2f %0.2f %0.2f %0.2f\n", record.type.Text(),
                      record.name.Text(), record.position.x, record.position.y, record.position.z,
                      double(record.angles[2]) * kDegreesPerUnit);
        text += line;
    }
    return text;
}

void MapLoader::SaveScript()
{
    if (!IsSafeMapName(m_mapName.Text())) {
        LogWrite(LOG_ERROR, kCategory, "SaveScript", "Refused the map name '%.64s'", m_mapName.Text());
        return;
    }
    const std::string path = std::string("./maps/script_") + m_mapName.Text() + ".lst";
    const std::string text = ScriptText();
    platform::WriteFileReplacing(path, text.data(), text.size());
}

// The map's script: "scriptobject" lines naming extra objects with a position and a heading, read at map
// load, shown and edited in the world's script editor, written back, and made into game objects; and the
// placing of every map mesh into the engine's quadtrees: the ground over all tiles of a tiled virtual space,
// the map's objects once.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "vlengine/MapScript.h"

#include <cstdint>
#include <string>
#include <vector>

struct EngineHandle;
class GameObjectManager;
class IdAllocator;
class WorldEngine;

struct ScriptObjectRecord {
    InternedName type; // a free label kept and written back
    InternedName name; // the game-object class, also the marker mesh's name
    int32_t index = 0; // placement id in the editor quadtree
    Vector3d position;
    int32_t angles[3] = {0, 0, 0}; // (0, 0, yaw), 16384 per turn
};

class MapLoader final : public CommandHandler, public MapScript {
public:
    static constexpr int32_t kFirstIndex = 200000;
    // Ids of the copies on other tiles step by this much per tile.
    static constexpr int32_t kTileIdStep = 100000;

    // Sets up the tiling and runs "batch script_<map>.lst" with only the parser's built-in commands and
    // "scriptobject" allowed. A map name that is not safe in a path reads no script (Error line).
    MapLoader(InternedName mapName, WorldEngine* engine);
    ~MapLoader() override;

    // "scriptobject type name x y z yaw": exactly 7 tokens with the command word; anything else is ignored.
    void CommandCallback(int id, const std::vector<std::string>& args) override;

    int32_t PlaceMesh(EngineHandle* quadTree, InternedName meshName, int32_t id, const Vector3d& position,
                      const Vector3d& scale, const int32_t angles[3]) override;
    // Places the mesh once, when it exists; the id moves on either way.
    int32_t PlaceObject(EngineHandle* quadTree, InternedName meshName, int32_t id, const Vector3d& position,
                        const Vector3d& scale, const int32_t angles[3]) override;
    // Creates the script's objects, once each in a tiled space too, each with its own guid.
    void CreateScriptObjects(GameObjectManager& objectManager, IdAllocator& idPool);

    void AttachEditor(EngineHandle* quadTree) override;
    const char* GetEditorStatus() override;
    void AddScriptObject(InternedName name, InternedName type, const Vector3d& position,
                         const int32_t angles[3]) override;
    void SelectNearest(const Vector3d& point) override;
    void MoveSelected(const Vector3d& position, const int32_t angles[3]) override;
    void DeleteSelected() override;
    // Writes "./maps/script_<map>.lst" (a temporary file renamed over the old one); silent when it can't.
    void SaveScript() override;
    // The script's text as SaveScript writes it.
    std::string ScriptText() const;

    InternedName MapName() const { return m_mapName; }
    bool Tiled() const { return m_tiled; }
    bool IsTiled() const override { return m_tiled; }
    int32_t TileCountX() const override { return m_tilesX; }
    int32_t TileCountY() const override { return m_tilesY; }
    int32_t TilesX() const { return m_tilesX; }
    int32_t TilesY() const { return m_tilesY; }
    float TileSize() const { return m_tileSize; }
    const std::vector<ScriptObjectRecord>& Records() const { return m_records; }
    int32_t SelectedIndex() const { return m_selectedIndex; }

private:
    void PlaceScriptMesh(const ScriptObjectRecord& record);
    bool HasSelection() const { return m_selectedIndex >= 0 && size_t(m_selectedIndex) < m_records.size(); }

    WorldEngine* m_engine;
    InternedName m_mapName;
    bool m_tiled = false;
    int32_t m_tilesX = 1;
    int32_t m_tilesY = 1;
    float m_tileSize = 0.0f;
    int32_t m_nextIndex = kFirstIndex;
    std::vector<ScriptObjectRecord> m_records;
    char m_statusText[512] = {};
    EngineHandle* m_editorTree = nullptr;
    int32_t m_selectedIndex = -1;
};

// The map's script as the world controller uses it: every map mesh is placed through it, and its editor
// commands add, select, move, delete and save the script's objects.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

class MapScript {
public:
    virtual ~MapScript() = default;

    // Places a map mesh into the quadtree (over every tile of a tiled space); answers the next id.
    virtual int32_t PlaceMesh(EngineHandle* quadTree, InternedName meshName, int32_t id,
                              const Vector3d& position, const Vector3d& scale, const int32_t angles[3]) = 0;
    // Places one of the map's objects (a building, a terminal, a crate) once where it stands, in a tiled
    // space too: the ground repeats over the tiles, but every copy of an object would be a game object of
    // its own off the map the player is on. Answers the next id.
    virtual int32_t PlaceObject(EngineHandle* quadTree, InternedName meshName, int32_t id,
                                const Vector3d& position, const Vector3d& scale, const int32_t angles[3]) = 0;

    // A tiled virtual space repeats the map over TileCountX x TileCountY tiles.
    virtual bool IsTiled() const { return false; }
    virtual int32_t TileCountX() const { return 1; }
    virtual int32_t TileCountY() const { return 1; }

    // The editor: shows the script's objects in the quadtree.
    virtual void AttachEditor(EngineHandle* quadTree) = 0;
    // The status line of the selection; called once per frame while the editor is attached.
    virtual const char* GetEditorStatus() = 0;
    virtual void AddScriptObject(InternedName name, InternedName type, const Vector3d& position,
                                 const int32_t angles[3]) = 0;
    virtual void SelectNearest(const Vector3d& point) = 0;
    virtual void MoveSelected(const Vector3d& position, const int32_t angles[3]) = 0;
    virtual void DeleteSelected() = 0;
    virtual void SaveScript() = 0;
};

// The world controller: everything the client puts into the engine for the current map (the quadtrees, the
// map objects, the queued decorations, the map script), and the "vle_" commands that place objects, link
// building scripts and drive the script editor.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "vlengine/MapObjectPlacement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct EngineHandle;
class CameraView;
class DetailObjects;
class GroundCover;
class MapContents;
class MapQuery;
class MapScript;
class MaterialLister;
class ResourceDatabase;
class TexturePrefetch;
class TriangleWeb;
class WarpgateDecals;
class WaypointCommands;
class WeatherManager;
class WorldEngine;
class WorldHost;

// The world calls its owner while it renders, so that the first-person arms and weapon are drawn into the
// scene.
class WorldRenderOwner {
public:
    virtual ~WorldRenderOwner() = default;
    virtual void OnOwnerEvent(float seconds) = 0;
};

// An optional per-frame hook of the world's frame: told the camera position and frame time, and given the
// portal leaf the camera is in.
class WorldFrameHook {
public:
    virtual ~WorldFrameHook() = default;
    virtual void OnFrame(const Vector3d& position, float seconds) = 0;
    EngineHandle* leaf = nullptr;
};

// The commands, the script names, the clock digits and the map bounds are here; the phased map load in
// VorlaneEngineLoad.cpp and the world's frame in VorlaneEngineFrame.cpp.
class VorlaneEngine : public CommandHandler {
public:
    enum Command {
        kMap,
        kExactObject,
        kFakeServer,
        kVirtualSpace,
        kAddStatic,
        kLink,
        kRelativeObject,
        kEnableEditor,
        kScriptObject,
        kScriptNearest,
        kScriptComeHere,
        kScriptDelete,
        kScriptSave,
        kDetail,
        kWorkingSet,
        kSelectBuilding,
        kScriptTest,
        kBuildingChange,
        kCommandCount
    };
    // The load phases.
    enum LoadPhase {
        kIdle,
        kStart,
        kTerrainSections,
        kWaterSections,
        kLakes,
        kOcean,
        kMapObjects,
        kObjectLists,
        kFlair,
        kSky,
        kLoaded
    };
    // The load phase in which the object lists run and "vle_exactobject" queues its objects.
    static constexpr int32_t kObjectListPhase = kObjectLists;
    // Client feature bits the load and the frame test.
    static constexpr uint32_t kFeatureSky = 0x1;
    static constexpr uint32_t kFeatureTerrain = 0x2;
    static constexpr uint32_t kFeatureObjects = 0x4;
    static constexpr uint32_t kFeatureWater = 0x20;
    static constexpr uint32_t kFeatureTriangleWeb = 0x40;
    static constexpr uint32_t kFeatureDetailFlora = 0x80;
    static constexpr uint32_t kFeatureWorldOff = 0x200;
    static constexpr uint32_t kFeatureTimeOfDay = 0x400;
    static constexpr uint32_t kFeatureNoFlora = 0x800;
    static constexpr uint32_t kFeatureUberMesh = 0x40000;
    static constexpr uint32_t kFeatureNoWebOrFlora = 0x100000;
    static constexpr size_t kStatusTextSize = 512;
    static constexpr size_t kScriptNameSize = 128;
    static constexpr size_t kEditorStatusSize = 512;

    // The live world controller, or null.
    static VorlaneEngine* Instance();

    // Registers the 18 commands. The engine, the host and the query may be null (a world that draws nothing
    // and asks no one); the query defaults to the process's map query.
    VorlaneEngine(WorldEngine* engine, WorldHost* host, MapQuery* query = nullptr);
    ~VorlaneEngine() override;

    // Releases the previous map and starts loading this one: the status text of its first step, or null. A
    // name that is not a safe map name loads nothing (Error line).
    virtual const char* LoadMap(InternedName mapName);
    // One step of the phased map load: the status text with its percentage (0..100), or null when no load is
    // in progress. Every call moves the load on.
    virtual const char* LoadMapStep(int32_t* percent);
    // One pack of the run's texture prefetch: its text, or null when there was no prefetch work.
    const char* PrefetchTextures(int32_t* percent);
    static int32_t TexturePackBit(const char* name);

    // The world's frame once a map is loaded: the sky, the portal interiors and the outdoor quadtrees from
    // the camera, then the queued meshes, the deferred pass, the frame object (advanced by the frame time)
    // and the world effects. Both do nothing while a map loads.
    virtual void Render(CameraView& camera, float dt);
    virtual void Update(float dt, WorldRenderOwner* frame);
    // Single steps of the frame.
    void DrawTerrain(const Vector3d& position);
    void DrawObjects(const Vector3d& position);
    void DrawWater(const Vector3d& position);
    void DrawTriangleWeb(const Vector3d& position);
    void DrawSky(const Vector3d& position, float dt);
    void DrawPrecipitation(const Vector3d& position, float dt);
    void CreateSkyDome(InternedName name);
    bool IsSkyLayer(InternedName name) const;
    void ReleaseVirtualSpace();
    bool GetVirtualSpacePart(InternedName part, Vector3d& position, int32_t orientation[3]);
    bool ProbeSurfaceBelow(const Vector3d& point, float& height, InternedName& materialName);
    void UpdateLeafValue(EngineHandle* leaf);
    static void* PassThrough(void* pointer) { return pointer; }

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // (0, 0, 8192, 8192) for a name beginning with "map", else (-512, -512, 512, 512); then the float
    // properties "MapMinX", "MapMinY", "MapMaxX" and "MapMaxY" of the database's resource of that name
    // override the values they give.
    static void GetMapBounds(const char* mapName, ResourceDatabase* database, float& minX, float& minY,
                             float& maxX, float& maxY);
    // Shows two two-digit numbers (each clamped to 0..99) on the four clock materials; only digits that
    // changed since the last call are forced.
    void SetClockDigits(int32_t first, int32_t second);
    // The numbers the clock shows now (-1 each before the first SetClockDigits).
    int32_t GetClockFirst() const { return m_clockShown[3] < 0 ? -1 : m_clockShown[3] * 10 + m_clockShown[2]; }
    int32_t GetClockSecond() const { return m_clockShown[1] < 0 ? -1 : m_clockShown[1] * 10 + m_clockShown[0]; }
    // The batch name of a building script: "orbital_building" and "vt_building" scripts are numbered per
    // prefix ("<first prefix + 3 characters>_<count>"); others keep their name.
    void MakeScriptName(const char* scriptName, char output[kScriptNameSize]);

    // The frame's copy of the script editor's status line while the editor is attached.
    void CopyEditorStatus();
    // Deletes the triangle web and the detail display, and forgets the map's quadtrees.
    void ReleaseMapTrees();
    void ReleaseMapHelpers();
    void CreateMapHelpers();

    MaterialLister* GetMaterialLister() const { return materialLister.get(); }

    // Around a device reset: the weather lets go of its device objects and makes them again.
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();

    InternedName mapName{"null"};
    InternedName previousMapName{"null"};
    Vector3d cameraPosition;
    int32_t cameraAngles[3] = {0, 0, 0};
    int32_t mapSizeX = 8192;
    int32_t mapSizeY = 8192;
    EngineHandle* terrainTree = nullptr;
    EngineHandle* objectsTree = nullptr;
    EngineHandle* waterTree = nullptr;
    EngineHandle* virtualSpaceTree = nullptr;
    EngineHandle* virtualSpaceMesh = nullptr;
    Vector3d virtualSpaceOrigin;
    std::unique_ptr<TriangleWeb> triangleWeb;
    bool drawOutdoors = false;
    bool insidePortal = false;
    float seaLevel = 8.0f;
    bool detailFloraEnabled = true;
    int32_t loadPhase = 0;
    std::vector<MapObjectPlacement> flairQueue;
    bool editorEnabled = false;
    MapObjectPlacement linkedObject;
    std::map<InternedName, MapObjectPlacement> mapObjects;
    std::unique_ptr<MapScript> mapLoader;
    int32_t nextStaticId = 0;
    int32_t nextFlairId = 0;
    char editorStatus[kEditorStatusSize] = {};
    std::vector<InternedName> loadedMeshes;
    int32_t scriptNameCounters[2] = {0, 0};
    int32_t selectedBuilding = -1;
    Vector3d selectionBounds[3];
    int32_t selectionFlag = 0;
    int32_t leafValue = 0;

    // The phased load's state.
    bool isContinentMap = false;
    int32_t sectionCursor = 0;
    int32_t objectCursor = 0;
    int32_t flairCursor = 0;
    int32_t nextObjectId = 1;
    int32_t nextWaterId = 10000;
    std::unique_ptr<MapContents> contents;
    EngineHandle* uberMesh = nullptr;
    char statusText[kStatusTextSize] = {};
    // The run's texture prefetch (the process's by default).
    TexturePrefetch* prefetch = nullptr;
    // The weather the frame draws (the process's manager by default).
    WeatherManager* weather = nullptr;
    std::unique_ptr<WaypointCommands> waypoints;
    std::unique_ptr<WarpgateDecals> warpgateDecals;
    std::unique_ptr<GroundCover> groundCover;
    // The detail flora of the loaded map, drawn at the host's detail-flora option.
    std::unique_ptr<DetailObjects> detailFlora;
    WorldFrameHook* frameHook = nullptr;
    // The surface pair last written by the surface debugging.
    int32_t reportedSurfaces[2] = {-1, -1};

protected:
    WorldEngine* m_engine;
    WorldHost* m_host;
    MapQuery* m_query;

private:
    const char* LoadStart(int32_t* percent);
    const char* LoadVirtualSpace(int32_t* percent);
    const char* LoadTerrainSections(int32_t* percent);
    const char* LoadWaterSections(int32_t* percent);
    const char* LoadLakes(int32_t* percent);
    const char* LoadOcean(int32_t* percent);
    const char* LoadMapObjects(int32_t* percent);
    const char* LoadObjectLists(int32_t* percent);
    const char* LoadFlair(int32_t* percent);
    const char* LoadSky(int32_t* percent);
    void ReleasePreviousMap(InternedName name);
    void PlaceWaterMesh(InternedName name);
    void SelectTimeOfDay(InternedName table, float rate);
    WeatherManager* EnsureWeather();
    void ReportSurfaceUnderCamera();
    void ExactObject(const std::vector<std::string>& args);
    void AddStatic(const std::string& meshName);
    void Link(const std::string& instance, const std::string& script);
    void RelativeObject(const std::vector<std::string>& args);
    void EnableEditor();
    void ScriptCommand(int id, const std::vector<std::string>& args);
    void SelectBuilding();
    void BuildingChange(const std::vector<std::string>& args);

    std::unique_ptr<MaterialLister> materialLister;
    InternedName m_ignoredShrubs[4];
    bool m_shrubsInterned = false;
    InternedName m_clockDigits[10];
    EngineHandle* m_clockMaterials[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t m_clockShown[4] = {-1, -1, -1, -1};
    bool m_clockReady = false;
    bool m_runningObjectLists = false;
    // This world made the process's weather manager and deletes it.
    bool m_ownsWeather = false;
};

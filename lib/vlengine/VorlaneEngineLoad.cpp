// The world controller's phased map load: releasing the previous map, the texture prefetch, and the phases
// that read the map contents and place terrain, water, objects, flair and the sky.
#include "vlengine/VorlaneEngine.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/ForceFieldSpheres.h"
#include "messages/CharacterMessages.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/DebugTrace.h"
#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "utils/ScriptRunGuard.h"
#include "vlengine/MapContents.h"
#include "vlengine/MapQuery.h"
#include "vlengine/MapScript.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/TexturePrefetch.h"
#include "vlengine/TriangleWeb.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WaypointCommands.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr const char* kCategory = "VorlaneEngine";
// Terrain sections placed per step, and flair meshes loaded from disk per step.
constexpr int32_t kSectionsPerStep = 64;
constexpr int32_t kFlairLoadsPerStep = 16;
constexpr float kTimeOfDayStart = 36000.0f;
// The bit of the debug flag word that maps the uber mesh's file.
constexpr uint32_t kDebugMapUberMesh = 1u << 13;

const int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};

// A name of the map: the format takes the map name and up to two numbers.
std::string Printf(const char* format, const char* a, int b = 0, int c = 0)
{
    // Longer text is cut at 255 characters and still terminated. A format that uses fewer numbers
    // simply ignores the spare arguments.
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

// The continent maps whose water sections are part of the terrain: "map01" to "map13".
bool HasBuiltInWater(const char* name)
{
    // The number is padded to two digits and case is ignored: "MAP04" matches, "map4" and "map14"
    // do not.
    for (int i = 1; i <= 13; ++i) {
        char continent[16];
        std::snprintf(continent, sizeof(continent), "map%02d", i);
        if (strcasecmp(name, continent) == 0)
            return true;
    }
    return false;
}

// A map resource's text property, or the default.
InternedName MapProperty(WorldHost* host, InternedName mapName, const char* property, const char* fallback)
{
    // Starting from the fallback means that a missing host, database or resource returns it
    // without a separate branch.
    InternedName value(fallback);
    ResourceDatabase* database = host != nullptr ? host->GetObjectDatabase() : nullptr;
    if (database != nullptr)
        if (Resource* resource = database->Find(mapName))
            resource->GetProperty(InternedName(property), value);
    return value;
}

} // namespace

int32_t VorlaneEngine::TexturePackBit(const char* name)
{
    return TexturePrefetch::PackBit(name);
}

// Uses the controller's own prefetch when one is set, else the shared one of the process.
// LoadMapStep takes a null result to mean that the prefetch has nothing left to do.
const char* VorlaneEngine::PrefetchTextures(int32_t* percent)
{
    TexturePrefetch& run = prefetch != nullptr ? *prefetch : TexturePrefetch::Process();
    return run.Step(m_engine, m_host, percent);
}

// Adopts a weather manager that already exists and creates one only when there is none.
// m_ownsWeather is set only for one created here, so an adopted manager is not counted as owned.
// The result can be null, which the callers check.
WeatherManager* VorlaneEngine::EnsureWeather()
{
    if (weather == nullptr) {
        if (WeatherManager::Instance() == nullptr)
            m_ownsWeather = WeatherManager::Create(m_engine, m_host) != nullptr;
        weather = WeatherManager::Instance();
    }
    return weather;
}

// Tears down the old map, resets the load state and runs the first step, whose status text it
// returns. The caller carries on with LoadMapStep. Null at this point can mean a refused name.
const char* VorlaneEngine::LoadMap(InternedName name)
{
    // Checked before anything is changed, so a refused name leaves the current map as it was. The
    // name later goes into file paths and parser commands.
    if (!IsSafeMapName(name.Text())) {
        LogWrite(LOG_ERROR, kCategory, "vle_map", "Refused the map name '%.64s'", name.Text());
        return nullptr;
    }
    selectedBuilding = -1;
    if (m_engine != nullptr)
        m_engine->LogPerformance("VorlaneEngine::LoadMap");
    if (warpgateDecals)
        warpgateDecals->Clear();
    if (waypoints)
        waypoints->RemoveAll();
    editorEnabled = false;
    // The old script object is let go before the host creates the next one, so the two do not
    // exist side by side.
    mapLoader.reset();
    mapLoader = m_host != nullptr ? m_host->CreateMapScript(name) : nullptr;
    mapName = name;
    // From here until a phase sets kLoaded, Render and Update return at once, so nothing is drawn
    // from the trees released below.
    loadPhase = kStart;

    if (virtualSpaceTree != nullptr && m_engine != nullptr)
        m_engine->ReleaseQuadTree(virtualSpaceTree);
    virtualSpaceTree = nullptr;
    m_query->SetVirtualSpaceTree(nullptr);

    TerrainSurfaces& surfaces = TerrainSurfaces::Instance();
    surfaces.Release();
    if (m_engine != nullptr)
        m_engine->SetSurfaceSource(&surfaces);

    contents.reset();
    triangleWeb.reset();
    if (m_engine != nullptr) {
        // The member pointers still hold the released trees after this loop; they are set to null
        // further down, and LoadStart creates new ones.
        for (EngineHandle* tree : {objectsTree, terrainTree, waterTree})
            if (tree != nullptr)
                m_engine->ReleaseQuadTree(tree);
        m_engine->ClearLights();
    }
    // The force fields of the zone left behind go with it.
    ForceFieldSpheres::Get().Clear();
    m_query->ReleaseMapTrees();

    // The prefix is compared with case and picks the kind of load: "map05" goes through the phases
    // from LoadStart on, while any other prefix is loaded as a virtual space in one step.
    isContinentMap = std::strncmp(name.Text(), "map", 3) == 0;
    // Reloading the same continent map skips the release, so its meshes, materials and texture
    // packs stay in place.
    if (isContinentMap && std::strcmp(name.Text(), previousMapName.Text()) != 0)
        ReleasePreviousMap(name);

    // ReleasePreviousMap reads the mesh list and previousMapName, so both may change only after it
    // has run.
    loadedMeshes.clear();
    previousMapName = mapName;
    objectsTree = terrainTree = waterTree = nullptr;
    // A default size: LoadOcean counts its shoreline cells from it and then replaces it if the
    // ocean mesh carries an extent.
    mapSizeX = mapSizeY = 8192;
    sectionCursor = objectCursor = flairCursor = 0;
    // Three separate id series: static meshes, flair and map objects, the last counting from 1.
    // LoadFlair picks between the first two.
    nextStaticId = MapObjectPlacement::kRelativeObjectIds;
    nextFlairId = MapObjectPlacement::kExactObjectIds;
    nextObjectId = 1;
    flairQueue.clear();
    int32_t percent = 0;
    // The first step runs at once; its percentage is dropped because this method has no way to
    // return it.
    return LoadMapStep(&percent);
}

// Frees what the old continent map loaded, then brings in the new map's uber mesh and texture
// packs. It must run while loadedMeshes and previousMapName still describe the old map.
void VorlaneEngine::ReleasePreviousMap(InternedName name)
{
    if (m_engine == nullptr)
        return;
    const bool uberOption = m_host != nullptr && m_host->IsEngineFeatureEnabled(kFeatureUberMesh);
    // With the option on, one uber mesh is released as a whole; with it off, each recorded mesh is
    // unloaded singly. The materials are freed in both cases.
    if (uberOption) {
        if (uberMesh != nullptr) {
            LogWrite(LOG_INFO, kCategory, "LoadMap", "Releasing previously loaded map");
            m_engine->ReleaseUberMesh(uberMesh);
            uberMesh = nullptr;
        }
    } else {
        for (InternedName mesh : loadedMeshes)
            m_engine->UnloadMeshSystem(mesh);
    }
    LogWrite(LOG_INFO, kCategory, "LoadMap", "Freeing up previous map resources.");
    for (InternedName mesh : loadedMeshes) {
        char combined[256];
        // Map materials are keyed by map and mesh joined with a plus sign, such as "map03+"
        // followed by the mesh name, hence the old map's name here.
        std::snprintf(combined, sizeof(combined), "%s+%s", previousMapName.Text(), mesh.Text());
        m_engine->FreeMapMaterials(InternedName(combined), mesh);
    }
    if (uberOption) {
        // Looked up by the new map's name, after the old uber mesh is gone. A map without one
        // leaves the pointer null and loads nothing here.
        uberMesh = m_engine->LocateUberMesh(name);
        if (uberMesh != nullptr) {
            LogWrite(LOG_INFO, kCategory, "LoadMap", "Loading MAP uber mesh");
            m_engine->LoadUberMesh(uberMesh,
                                   m_host != nullptr && (m_host->GetDebugFlags() & kDebugMapUberMesh));
            LogWrite(LOG_INFO, kCategory, "LoadMap", "MAP UBER MESH LOADED");
        }
    }
    LogWrite(LOG_INFO, kCategory, "LoadMap", "Loading Map textures from flat file");
    // For "map05" this registers ./maps/map05_dxt1.fat and then adds dds_map05.fat, both under the
    // same pack bit 0x8000.
    const std::string pack = Printf("./maps/%s_dxt1.fat", name.Text());
    m_engine->RegisterTexturePack(pack.c_str(), 0x8000,
                                  m_host != nullptr ? m_host->GetFullResTextureFlags() : 0u, false);
    m_engine->AddTexturePack(0x8000, Printf("dds_%s.fat", name.Text()).c_str());
}

// Runs one slice of the load per call and returns its status text; the caller repeats it until it
// gets null. The step that reaches kLoaded still returns text, and the call after it returns null.
// The percent pointer must be valid, as it is written without a check.
const char* VorlaneEngine::LoadMapStep(int32_t* percent)
{
    if (loadPhase == kIdle || loadPhase == kLoaded)
        return nullptr;
    // As long as the prefetch returns text no map phase runs, so the phases start only once it has
    // finished.
    if (const char* text = PrefetchTextures(percent))
        return text;
    // The phases write their own text over this one, so it is seen only when loadPhase holds a
    // value the switch does not know.
    std::snprintf(statusText, sizeof(statusText), "Map Loading Phase is hung!");
    *percent = 0;
    switch (loadPhase) {
    case kStart:
        return isContinentMap ? LoadStart(percent) : LoadVirtualSpace(percent);
    case kTerrainSections:
        return LoadTerrainSections(percent);
    case kWaterSections:
        return LoadWaterSections(percent);
    case kLakes:
        return LoadLakes(percent);
    case kOcean:
        return LoadOcean(percent);
    case kMapObjects:
        return LoadMapObjects(percent);
    case kObjectLists:
        return LoadObjectLists(percent);
    case kFlair:
        return LoadFlair(percent);
    case kSky:
        return LoadSky(percent);
    default:
        return statusText;
    }
}

// First phase of a continent map: opens its packs, creates the trees, passes them to the query and
// reads the contents that the later phases place.
const char* VorlaneEngine::LoadStart(int32_t* /*percent*/)
{
    DatabaseManager* database = DatabaseManager::Instance();
    if (CommandParser* parser = CommandParser::Global()) {
        const ScriptRunGuard guard(nullptr, parser, database, nullptr);
        parser->Execute("db_open_pack %s %s", mapName.Text(), "maps");
        parser->Execute("db_open_pack %s_srf", mapName.Text());
    }
    CreateMapHelpers();
    if (m_engine != nullptr) {
        objectsTree = m_engine->CreateQuadTree(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
        terrainTree = m_engine->CreateQuadTree(0.0f, 0.0f, 8192.0f, 8192.0f, 5);
        // The water tree reaches 2048 beyond the map on each side, from -2048 to 10240, because
        // LoadOcean places ocean tiles out there.
        waterTree = m_engine->CreateQuadTree(-2048.0f, -2048.0f, 10240.0f, 10240.0f, 5);
    }
    m_query->SetMapObjectsTree(objectsTree);
    m_query->SetTerrainAndWaterTrees(terrainTree, waterTree);
    m_query->mapName = mapName;
    TerrainSurfaces::Instance().Load(mapName.Text());

    contents = std::make_unique<MapContents>(mapName.Text());
    if (!contents->Load()) {
        // An empty file name means that the map name itself was turned down, which gets a
        // different message from a missing or damaged file.
        const std::string file = MapContents::FileName(mapName.Text());
        const std::string message =
            "Failed to find map contents: " +
            (file.empty() ? "the map name '" + std::string(mapName.Text()) + "' is refused"
                          : file + " is missing or damaged");
        FatalError(message.c_str(), __FILE__, __LINE__);
        // Only a test's fatal-error handler returns: the load stops here.
        loadPhase = kIdle;
        // With the phase at kIdle the next LoadMapStep returns null, so a caller's loop ends with
        // this as the last text.
        std::snprintf(statusText, sizeof(statusText), "Failed to find map contents.");
        return statusText;
    }
    // Must be known before LoadOcean, which sets the shoreline at this height; Render and
    // ProbeSurfaceBelow use it as well.
    seaLevel = contents->headerValue1;
    std::snprintf(statusText, sizeof(statusText), "Map Initialization Startup for %s", mapName.Text());
    loadPhase = kTerrainSections;
    return statusText;
}

// The clock is set along with the table and the rate, so each load begins at the same time of day.
void VorlaneEngine::SelectTimeOfDay(InternedName table, float rate)
{
    if (m_engine == nullptr)
        return;
    m_engine->SetTimeOfDayTable(table);
    m_engine->SetTimeOfDayRate(rate);
    m_engine->SetTimeOfDay(kTimeOfDayStart);
}

// The whole load in a single step: one mesh in one tree, a time table and a sky dome, then
// straight to kLoaded without the terrain, water and object phases.
const char* VorlaneEngine::LoadVirtualSpace(int32_t* percent)
{
    const Vector3d origin{1024.0f, 1024.0f, 100.0f};
    if (m_engine != nullptr) {
        // The handle is kept for GetVirtualSpacePart, which looks up named parts in this mesh.
        virtualSpaceMesh = m_engine->LocateMeshSystem(mapName);
        virtualSpaceTree = m_engine->CreateQuadTree(0.0f, 0.0f, 2048.0f, 2048.0f, 4);
    }
    m_query->SetVirtualSpaceTree(virtualSpaceTree);
    // The origin's x and y are the middle of the 2048 wide tree. The same origin is stored below,
    // to be added to part positions later.
    if (mapLoader)
        mapLoader->PlaceMesh(virtualSpaceTree, mapName, 1, origin, kUnitScale, kNoRotation);
    virtualSpaceOrigin = origin;
    const float factor = m_host != nullptr ? m_host->GetTimeOfDayFactor() : 1.0f;
    SelectTimeOfDay(MapProperty(m_host, mapName, "timeofday", "map01"), factor * 20.0f);
    if (WeatherManager* manager = EnsureWeather())
        manager->CreateSkyDome(InternedName("skydome1"));
    loadPhase = kLoaded;
    std::snprintf(statusText, sizeof(statusText), "Loading Virtual Space %s", mapName.Text());
    *percent = 100;
    return statusText;
}

// Places up to 64 sections per call and continues at sectionCursor. With 150 sections the calls
// report 42, 85 and then 100 percent. A map without sections goes straight to the next phase, so
// the division does not meet a zero count.
const char* VorlaneEngine::LoadTerrainSections(int32_t* percent)
{
    const int32_t count = int32_t(contents->sections.size());
    int32_t localId = 1;
    for (int32_t n = 0; n < kSectionsPerStep && sectionCursor < count; ++n) {
        const int32_t code = contents->sections[size_t(sectionCursor++)];
        const InternedName name(contents->SectionMeshName(code, false).c_str());
        EngineHandle* mesh = m_engine != nullptr ? m_engine->LocateMeshSystem(name) : nullptr;
        // The cursor has already moved on, so a section without a mesh is passed over and still
        // counts as progress.
        if (mesh == nullptr)
            continue;
        // Recorded before it is placed, so ReleasePreviousMap also covers a mesh for which
        // MapFixup gives no position.
        loadedMeshes.push_back(name);
        float x = 0.0f;
        float y = 0.0f;
        if (m_engine->MapFixup(mesh, x, y) && mapLoader)
            localId = mapLoader->PlaceMesh(terrainTree, name, localId, {x, y, 0.0f}, kUnitScale, kNoRotation);
    }
    if (sectionCursor < count) {
        std::snprintf(statusText, sizeof(statusText), "Loaded MapData");
        *percent = sectionCursor * 100 / count;
    } else {
        std::snprintf(statusText, sizeof(statusText), "Loading Water Sections");
        *percent = 100;
        loadPhase = kWaterSections;
    }
    return statusText;
}

// Shared by the water sections and the lakes. PlaceMesh returns the next id to use, so nextWaterId
// runs on from one mesh to the next. A name without a mesh is ignored.
void VorlaneEngine::PlaceWaterMesh(InternedName name)
{
    EngineHandle* mesh = m_engine != nullptr ? m_engine->LocateMeshSystem(name) : nullptr;
    if (mesh == nullptr)
        return;
    loadedMeshes.push_back(name);
    float x = 0.0f;
    float y = 0.0f;
    if (m_engine->MapFixup(mesh, x, y) && mapLoader)
        nextWaterId =
            mapLoader->PlaceMesh(waterTree, name, nextWaterId, {x, y, 0.0f}, kUnitScale, kNoRotation);
}

const char* VorlaneEngine::LoadWaterSections(int32_t* percent)
{
    // On "map01" to "map13" the water came in with the terrain sections, and placing it again
    // would double it.
    if (!HasBuiltInWater(mapName.Text())) {
        nextWaterId = 10000;
        for (int32_t code : contents->waterSections) {
            const InternedName name(contents->SectionMeshName(code, true).c_str());
            // Looked up here only to log the missing name; PlaceWaterMesh finds the mesh again for
            // itself.
            if (m_engine == nullptr || m_engine->LocateMeshSystem(name) == nullptr) {
                DebugMessage("Failed to locate mesh system %s for water!!\n", name.Text());
                continue;
            }
            PlaceWaterMesh(name);
        }
    }
    std::snprintf(statusText, sizeof(statusText), "Loading Lakes");
    *percent = 100;
    loadPhase = kLakes;
    return statusText;
}

const char* VorlaneEngine::LoadLakes(int32_t* percent)
{
    for (InternedName lake : contents->lakes) {
        InternedName replacement = lake;
        // When the engine knows no alias, the lake keeps its own name. The loop variable is a
        // copy, so the contents are not altered.
        if (m_engine != nullptr && m_engine->ResolveMeshAlias(lake, replacement))
            lake = replacement;
        PlaceWaterMesh(lake);
    }
    std::snprintf(statusText, sizeof(statusText), "Loading Ocean");
    *percent = 100;
    loadPhase = kOcean;
    return statusText;
}

// Places the shoreline cells at sea level, then reads the map's size from the ocean mesh and
// surrounds an untiled map with ocean tiles.
const char* VorlaneEngine::LoadOcean(int32_t* percent)
{
    if (m_engine != nullptr) {
        // At the default size of 8192 this tries 32 by 32 names, the x cell first: i = 3 and j =
        // 12 on map01 gives "map01_shoreline_0312". Cells without a mesh are normal and are
        // skipped without a message.
        for (int32_t j = 0; j < mapSizeY / 256; ++j)
            for (int32_t i = 0; i < mapSizeX / 256; ++i) {
                const InternedName name(Printf("%s_shoreline_%02d%02d", mapName.Text(), i, j).c_str());
                EngineHandle* mesh = m_engine->LocateMeshSystem(name);
                float x = 0.0f;
                float y = 0.0f;
                if (mesh == nullptr || !m_engine->MapFixup(mesh, x, y))
                    continue;
                m_engine->AddQuadTree(waterTree, name, nextWaterId++, {x, y, seaLevel}, kUnitScale,
                                      kNoRotation);
                loadedMeshes.push_back(name);
            }
        const InternedName ocean(Printf("%s_oc", mapName.Text()).c_str());
        if (EngineHandle* mesh = m_engine->LocateMeshSystem(ocean)) {
            loadedMeshes.push_back(ocean);
            int32_t size = 0;
            const void* data = m_engine->GetUserData(mesh, size);
            // The mesh's user data counts only when it is exactly two 32-bit integers, width and
            // height. With any other size the default map size stays and no border is placed.
            if (data != nullptr && size == 8) {
                int32_t extent[2];
                std::memcpy(extent, data, sizeof(extent));
                const int32_t width = extent[0];
                const int32_t height = extent[1];
                // The extent is that of one tile: a width of 8192 with two tiles across makes a
                // map 16384 wide.
                mapSizeX = width * (mapLoader ? mapLoader->TileCountX() : 1);
                mapSizeY = height * (mapLoader ? mapLoader->TileCountY() : 1);
                if (mapLoader && !mapLoader->IsTiled()) {
                    // The grid has 48 by 48 cells of 256. For an 8192 by 8192 map the inner 32 by
                    // 32 are left out, so 2304 - 1024 = 1280 ocean tiles form the border.
                    for (int32_t y = -2048; y < 10240; y += 256)
                        for (int32_t x = -2048; x < 10240; x += 256)
                            if (x < 0 || x >= width || y < 0 || y >= height)
                                nextWaterId =
                                    mapLoader->PlaceMesh(waterTree, ocean, nextWaterId,
                                                         {float(x), float(y), 0.0f}, kUnitScale, kNoRotation);
                }
            }
        }
    }
    std::snprintf(statusText, sizeof(statusText), "Loading Map Objects");
    *percent = 100;
    loadPhase = kMapObjects;
    return statusText;
}

// Places objects until one brings in a mesh that was not loaded yet, then returns so that the
// caller can show progress. Objects whose meshes are already loaded go through in the same step.
const char* VorlaneEngine::LoadMapObjects(int32_t* percent)
{
    const int32_t count = int32_t(contents->objects.size());
    const int32_t nameCount = int32_t(contents->names.size());
    while (objectCursor < count) {
        const MapObjectRecord& record = contents->objects[size_t(objectCursor)];
        // The record's place in the contents, counted from 1. Skipped records count too, so the
        // names built from it do not shift.
        const int32_t number = objectCursor + 1;
        // instanceIndex counts from 1 and 0 means no instance name, so nameCount itself is still
        // valid for it but not for nameIndex.
        if (record.nameIndex >= nameCount || record.instanceIndex < 0 || record.instanceIndex > nameCount) {
            LogWrite(LOG_ERROR, kCategory, "LoadMapStep", "Map object %d names no entry of the %d names",
                     number, nameCount);
            ++objectCursor;
            continue;
        }
        const InternedName name = contents->names[record.nameIndex];
        Vector3d position = record.position;
        // Objects are lifted a little: a record at z 50 ends at 50.4 for a name starting with
        // "mainbase_", at 50.2 for others and at 50 for a warpgate. Case is ignored.
        if (strcasecmp(name.Text(), "warpgate") != 0)
            position.z += strncasecmp(name.Text(), "mainbase_", 9) == 0 ? 0.4f : 0.2f;
        float fixup = 0.0f;
        // The height correction is looked up by map and object id, so the order in which objects
        // take their ids must stay the same.
        if (m_engine != nullptr && m_engine->GetObjectHeightFixup(mapName, nextObjectId, fixup))
            position.z += fixup;
        Matrix rotation;
        MatrixFromAngles16(rotation,
                           EulerAngles16{record.rotation[0], record.rotation[1], record.rotation[2]});
        // Bridge ends are shifted along the first row of their rotation. If that row is (1, 0, 0),
        // a start moves 0.78 up in x and an end 0.1 down.
        if (std::strcmp(name.Text(), "bridge_start") == 0) {
            position.x += 0.78f * rotation.m[0][0];
            position.y += 0.78f * rotation.m[0][1];
        } else if (std::strcmp(name.Text(), "bridge_end") == 0) {
            position.x -= 0.1f * rotation.m[0][0];
            position.y -= 0.1f * rotation.m[0][1];
        }
        bool loadedNow = false;
        if (m_engine != nullptr)
            m_engine->LocateMeshSystemLoaded(name, loadedNow);
        // Kept because PlaceObject returns the next free id, while the placement record needs the
        // one this object was given.
        const int32_t id = nextObjectId;
        if (mapLoader)
            nextObjectId =
                mapLoader->PlaceObject(objectsTree, name, id, position, record.scale, record.rotation);

        MapObjectPlacement placement;
        placement.name = name;
        placement.id = id;
        placement.position = position;
        placement.scale = record.scale;
        for (int i = 0; i < 3; ++i)
            placement.rotation[i] = record.rotation[i];
        placement.transform = MapObjectPlacement::TransformOf(position, record.rotation);
        InternedName instance;
        // An instance name counts only if it differs from the mesh name; index 1 means names[0].
        // Otherwise mesh name and record number are joined, such as "warpgate_7".
        if (record.instanceIndex != 0 && contents->names[size_t(record.instanceIndex - 1)] != name)
            instance = contents->names[size_t(record.instanceIndex - 1)];
        else
            instance = InternedName(Printf("%s_%d", name.Text(), number).c_str());
        // If two records share an instance name, the later placement replaces the earlier one.
        mapObjects[instance] = placement;
        DebugMessage("AddObject: %s_%d", name.Text(), number);
        ++objectCursor;
        if (loadedNow) {
            std::snprintf(statusText, sizeof(statusText), "Loaded Building: %s", name.Text());
            *percent = objectCursor * 100 / count;
            break;
        }
    }
    // Also reached when the last object has just loaded a mesh, so its building text is
    // overwritten, and at once when the map has no objects.
    if (objectCursor == count) {
        const InternedName warpgate("warpgate");
        // The domes come after all the map's objects, so the ids they take do not shift those used
        // for the height corrections.
        for (const MapObjectRecord& record : contents->objects) {
            // The index is tested again because records rejected in the loop above are still in
            // the list.
            if (record.nameIndex >= nameCount || contents->names[record.nameIndex] != warpgate || !mapLoader)
                continue;
            nextObjectId = mapLoader->PlaceObject(objectsTree, InternedName("domea"), nextObjectId,
                                                  record.position, record.scale, record.rotation);
            if (warpgateDecals)
                warpgateDecals->Add(uint32_t(nextObjectId), record.position);
        }
        std::snprintf(statusText, sizeof(statusText), "Parsing GroundCover");
        *percent = 100;
        loadPhase = kObjectLists;
    }
    return statusText;
}

// Runs the map's two list scripts in one step. Without a parser the phase is passed with the flair
// queue as it stands.
const char* VorlaneEngine::LoadObjectLists(int32_t* percent)
{
    if (CommandParser* parser = CommandParser::Global()) {
        const ScriptRunGuard guard(nullptr, parser, this, nullptr);
        // Raised only around the two batches, so it must be lowered again before the method goes
        // on.
        m_runningObjectLists = true;
        parser->Execute("batch objects_%s.lst", mapName.Text());
        parser->Execute("batch groundcover_%s.lst", mapName.Text());
        m_runningObjectLists = false;
    }
    // The queue is counted after the batches, so entries they add are part of the number shown.
    std::snprintf(statusText, sizeof(statusText), "Loading %d pieces of flair.", int(flairQueue.size()));
    *percent = 100;
    loadPhase = kFlair;
    return statusText;
}

// The limit is on meshes loaded from disk, not on entries: pieces whose mesh is already loaded
// cost nothing, so one step may place far more than 16.
const char* VorlaneEngine::LoadFlair(int32_t* percent)
{
    const int32_t count = int32_t(flairQueue.size());
    int32_t loads = 0;
    while (flairCursor < count && loads < kFlairLoadsPerStep) {
        const MapObjectPlacement& queued = flairQueue[size_t(flairCursor)];
        bool loadedNow = false;
        EngineHandle* mesh =
            m_engine != nullptr ? m_engine->LocateMeshSystemLoaded(queued.name, loadedNow) : nullptr;
        if (mesh != nullptr && objectsTree != nullptr && virtualSpaceTree == nullptr && mapLoader) {
            // The queued id only selects the series: from kExactObjectIds upwards it is
            // nextFlairId, below that nextStaticId. The id given to the mesh comes from that
            // counter, which the reference then moves on.
            int32_t& counter = queued.id >= MapObjectPlacement::kExactObjectIds ? nextFlairId : nextStaticId;
            counter = mapLoader->PlaceMesh(objectsTree, queued.name, counter, queued.position, queued.scale,
                                           queued.rotation);
            if (loadedNow)
                ++loads;
        }
        ++flairCursor;
    }
    // With 40 of 200 entries done this reports 20. The last step writes no percentage, so the 0
    // set by LoadMapStep stays.
    if (flairCursor < count) {
        std::snprintf(statusText, sizeof(statusText), "Loading Ground Cover");
        *percent = flairCursor * 100 / count;
    } else {
        std::snprintf(statusText, sizeof(statusText), "Loading Sky");
        loadPhase = kSky;
    }
    DebugMessage("GroundCoverSection");
    return statusText;
}

// Last phase: picks the sky dome and time table from the map's resource, with fixed defaults, and
// opens the map for drawing.
const char* VorlaneEngine::LoadSky(int32_t* percent)
{
    const InternedName sky = MapProperty(m_host, mapName, "skydome", "skydome1");
    const InternedName table = MapProperty(m_host, mapName, "timeofday", "map01");
    const bool tiled = mapLoader && mapLoader->IsTiled();
    const float factor = m_host != nullptr ? m_host->GetTimeOfDayFactor() : 1.0f;
    // A tiled map runs at a fixed rate and ignores the host's factor; elsewhere a factor of 1.5
    // gives a rate of 30.
    SelectTimeOfDay(table, tiled ? 5760.0f : factor * 20.0f);
    DebugMessage("Misc. Initialization");
    if (m_engine != nullptr)
        m_engine->LogPerformance("Loading SkyDome");
    if (WeatherManager* manager = EnsureWeather())
        manager->CreateSkyDome(sky);
    DebugMessage("Loaded Skydome");
    std::snprintf(statusText, sizeof(statusText), "Level Load Complete");
    *percent = 100;
    // From here Render and Update do their work, and the next LoadMapStep returns null. The flair
    // queue is emptied because its entries have been dealt with.
    loadPhase = kLoaded;
    flairQueue.clear();
    if (m_engine != nullptr)
        m_engine->LogPerformance("Map Load Complete");
    return statusText;
}

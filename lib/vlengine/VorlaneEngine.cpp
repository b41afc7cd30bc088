// The world controller's construction, commands, building script names, clock digits and map bounds.
#include "vlengine/VorlaneEngine.h"

#include "messages/CharacterMessages.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/LogSink.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "utils/ScriptRunGuard.h"
#include "vlengine/DetailObjects.h"
#include "vlengine/GroundCover.h"
#include "vlengine/GroundHeightCache.h"
#include "vlengine/MapContents.h"
#include "vlengine/MapQuery.h"
#include "vlengine/MapScript.h"
#include "vlengine/MaterialLister.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/TriangleWeb.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WaypointCommands.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Sets up and tears down the world controller and carries out its text commands. The constructor
// registers each command name with its id, and CommandCallback checks the arguments before passing
// them to a handler. Linking a script stores the target in linkedObject and then runs a batch,
// whose relative objects are placed against that target and queued in flairQueue. Exact objects
// join the same queue during the object list phase and are otherwise placed at once through
// mapLoader. The clock digits and the map bounds stand apart from this flow.
constexpr const char* kCategory = "VorlaneEngine";

// The position in this table is the command's id, so the order must match the Command enum. A name
// inserted in only one of them would shift every later command to the wrong handler.
constexpr const char* kCommandNames[VorlaneEngine::kCommandCount] = {
    "vle_map",           "vle_exactobject",    "vle_fakeserver",       "vle_virtualspace",
    "vle_addstatic",     "vle_link",           "vle_relativeobject",   "vle_enable_editor",
    "vle_script_object", "vle_script_nearest", "vle_script_come_here", "vle_script_delete",
    "vle_script_save",   "vle_detail",         "working_set",          "select_building",
    "script_test",       "building_change"};

// The two numbered prefixes of building scripts, in the order they are tested.
constexpr const char* kScriptPrefixes[2] = {"orbital_building", "vt_building"};

// The clock materials and which digit each shows: 0 second mod 10, 1 second / 10, 2 first mod 10, 3 first
// / 10.
constexpr const char* kClockMaterials[4] = {"clock_7+null", "clock_3+null", "clock_0+null", "clock_1+null"};

// Script names reach a batch file's name: letters, digits and underscores only.
constexpr size_t kMaxScriptName = 120;

// Text that does not start with a number reads as 0.
float ParseFloat(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}

// atoi's reading, kept within 32 bits.
int32_t ParseInt(const std::string& text)
{
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The first controller constructed takes this slot. One made while it is alive does not replace
// it, and only the holder clears it on destruction.
VorlaneEngine* g_instance = nullptr;

} // namespace

VorlaneEngine* VorlaneEngine::Instance()
{
    return g_instance;
}

VorlaneEngine::VorlaneEngine(WorldEngine* engine, WorldHost* host, MapQuery* query)
    : m_engine(engine), m_host(host), m_query(query != nullptr ? query : &MapQuery::Instance())
{
    for (int id = 0; id < kCommandCount; ++id)
        AddToken(InternedName(kCommandNames[id]), id);
    // The lister takes the engine by reference, so a world without an engine has none and
    // GetMaterialLister returns null.
    if (m_engine != nullptr)
        materialLister = std::make_unique<MaterialLister>(*m_engine);
    scriptNameCounters[0] = scriptNameCounters[1] = 0;
    if (g_instance == nullptr)
        g_instance = this;
    // An existing weather manager is shared. Only the world that had to create it sets the flag
    // and destroys it later.
    if (WeatherManager::Instance() == nullptr) {
        WeatherManager::Create(m_engine, m_host);
        m_ownsWeather = true;
    }
    weather = WeatherManager::Instance();
    waypoints = std::make_unique<WaypointCommands>(m_engine);
    warpgateDecals = std::make_unique<WarpgateDecals>(m_engine, m_host);
    groundCover = std::make_unique<GroundCover>(m_engine);
}

VorlaneEngine::~VorlaneEngine()
{
    // The map's trees go with the world: the query (the process's own, by default) must not name them to
    // the next world's engine, and the engine frees them, as a map load does, while the mesh systems whose
    // instance states their leaves hold are still there.
    m_query->ReleaseMapTrees();
    ReleaseMapHelpers();
    // The map's surface tiles go with it too: the process's surfaces answer nothing until the next load.
    if (m_engine != nullptr)
        m_engine->SetSurfaceSource(nullptr);
    TerrainSurfaces::Instance().Release();
    groundCover.reset();
    // The handles are released here because ReleaseMapTrees below only sets them to null. Swapping
    // the two steps would leave nothing to release.
    if (m_engine != nullptr)
        for (EngineHandle* tree : {objectsTree, terrainTree, waterTree, virtualSpaceTree})
            if (tree != nullptr)
                m_engine->ReleaseQuadTree(tree);
    ReleaseMapTrees();
    warpgateDecals.reset();
    waypoints.reset();
    contents.reset();
    materialLister.reset();
    mapLoader.reset();
    if (m_ownsWeather)
        WeatherManager::Destroy();
    if (g_instance == this)
        g_instance = nullptr;
}

void VorlaneEngine::InvalidateDeviceObjects()
{
    if (WeatherManager* weather = WeatherManager::Instance())
        weather->InvalidateDevice();
}

void VorlaneEngine::RestoreDeviceObjects()
{
    if (WeatherManager* weather = WeatherManager::Instance())
        weather->RestoreDevice();
}

void VorlaneEngine::ReleaseMapHelpers()
{
    // The triangle web gives its mesh back to the engine as it is destroyed, so this must run
    // while the engine is still alive.
    triangleWeb.reset();
    detailFlora.reset();
}

void VorlaneEngine::CreateMapHelpers()
{
    // Helpers that already exist are kept, so repeated calls are harmless. The web needs a real
    // engine, while the detail display is created even with a null one.
    if (!triangleWeb && m_engine != nullptr)
        triangleWeb = std::make_unique<TriangleWeb>(*m_query, *m_engine, m_host);
    if (!detailFlora)
        detailFlora = std::make_unique<DetailObjects>(m_engine, *m_query);
}

// Only forgets the handles and returns the load to idle. Whoever owns the trees must release them
// before this call, as the destructor does.
void VorlaneEngine::ReleaseMapTrees()
{
    ReleaseMapHelpers();
    objectsTree = nullptr;
    terrainTree = nullptr;
    waterTree = nullptr;
    virtualSpaceTree = nullptr;
    virtualSpaceMesh = nullptr;
    loadPhase = 0;
}

void VorlaneEngine::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The first argument is the command's own name, so count holds only what follows it. An empty
    // list counts as zero instead of wrapping around.
    const size_t count = args.empty() ? 0 : args.size() - 1;
    switch (id) {
    // Both commands take one map name and share the same load path.
    case kMap:
    case kVirtualSpace:
        if (count != 1)
            return;
        if (!IsSafeMapName(args[1])) {
            LogWrite(LOG_ERROR, kCategory, "CommandCallback", "Refused the map name '%.64s'",
                     args[1].c_str());
            return;
        }
        // A map's object lists run inside its load: they cannot start another.
        if (m_runningObjectLists) {
            LogWrite(LOG_ERROR, kCategory, "CommandCallback", "No map load from the object lists");
            return;
        }
        LoadMap(InternedName(args[1].c_str()));
        return;
    case kExactObject:
        // The arguments are the mesh name, one value that is not read, then three each for
        // position, scale and rotation, which makes 11. Extra ones are ignored.
        if (count >= 11)
            ExactObject(args);
        return;
    case kFakeServer:
        return;
    case kAddStatic:
        if (count == 1)
            AddStatic(args[1]);
        return;
    case kLink:
        if (count == 2)
            Link(args[1], args[2]);
        return;
    case kRelativeObject:
        // Exactly 10 arguments: the mesh name, three for the local position, three that are not
        // read, and three rotation angles.
        if (count == 10)
            RelativeObject(args);
        return;
    case kEnableEditor:
        if (count == 0)
            EnableEditor();
        return;
    case kScriptObject:
    case kScriptNearest:
    case kScriptComeHere:
    case kScriptDelete:
    case kScriptSave:
        // ScriptCommand uses mapLoader without testing it, so this check guards all five editor
        // commands.
        if (mapLoader)
            ScriptCommand(id, args);
        return;
    case kDetail:
        if (count == 1 && m_host != nullptr)
            m_host->SetDetailFloraLevel(ParseInt(args[1]));
        return;
    case kWorkingSet:
        if (count == 0 && m_host != nullptr)
            DebugMessage("%s", m_host->ToggleWorkingSetAnalysis() ? "Working Set Analysis: ON"
                                                                  : "Working Set Analysis: OFF");
        return;
    case kSelectBuilding:
        if (count == 0)
            SelectBuilding();
        return;
    case kScriptTest:
        if (count == 1 && m_engine != nullptr) {
            if (EngineHandle* state = m_engine->GetMeshState(ParseInt(args[1])))
                m_engine->SetInteriorLighting(state, InternedName("power_down"), 2.0f);
        }
        return;
    case kBuildingChange:
        // The state word is optional: with no argument BuildingChange uses its default state.
        if (count <= 1)
            BuildingChange(args);
        return;
    default:
        return;
    }
}

void VorlaneEngine::ExactObject(const std::vector<std::string>& args)
{
    const InternedName mesh(args[1].c_str());
    // The four names are interned on first use and kept, so later calls only compare interned
    // names.
    if (!m_shrubsInterned) {
        const char* shrubs[4] = {"earthshruba", "earthshrubb", "earthshrubc", "earthshrubd"};
        for (int i = 0; i < 4; ++i)
            m_ignoredShrubs[i] = InternedName(shrubs[i]);
        m_shrubsInterned = true;
    }
    if (std::find(std::begin(m_ignoredShrubs), std::end(m_ignoredShrubs), mesh) != std::end(m_ignoredShrubs))
        return;
    MapObjectPlacement placement;
    placement.name = mesh;
    placement.id = MapObjectPlacement::kExactObjectIds;
    placement.position = {ParseFloat(args[3]), ParseFloat(args[4]), ParseFloat(args[5])};
    placement.scale = {ParseFloat(args[6]), ParseFloat(args[7]), ParseFloat(args[8])};
    for (int i = 0; i < 3; ++i)
        placement.rotation[i] = ParseInt(args[size_t(9 + i)]);
    // While the object lists run, the object is only queued for a later load step. The queued
    // record needs its transform worked out here, whereas PlaceMesh below takes position and
    // rotation directly.
    if (loadPhase == kObjectListPhase) {
        placement.transform = MapObjectPlacement::TransformOf(placement.position, placement.rotation);
        flairQueue.push_back(placement);
        return;
    }
    // Outside that phase the object is placed at once, which needs a loaded outdoor map and a mesh
    // the engine can find. Otherwise the command does nothing.
    if (m_engine == nullptr || !mapLoader || objectsTree == nullptr || virtualSpaceTree != nullptr ||
        m_engine->LocateMeshSystem(mesh) == nullptr)
        return;
    // PlaceMesh takes the id to use and returns the one to start from next time, so the result
    // must be stored back.
    nextFlairId = mapLoader->PlaceMesh(objectsTree, mesh, nextFlairId, placement.position, placement.scale,
                                       placement.rotation);
}

void VorlaneEngine::AddStatic(const std::string& meshName)
{
    const float x = cameraPosition.x + 1.0f;
    const float y = cameraPosition.y;
    GroundHeightCache heights(*m_query);
    const float height = heights.HeightAt(x, y);
    // A height of exactly 0 is taken as no ground, and nothing is placed there.
    if (height == 0.0f || m_engine == nullptr || !mapLoader)
        return;
    const InternedName mesh(meshName.c_str());
    EngineHandle* meshSystem = m_engine->LocateMeshSystem(mesh);
    if (meshSystem == nullptr)
        return;
    Vector3d minimum;
    Vector3d maximum;
    m_engine->GetMeshSystemBound(meshSystem, minimum, maximum);
    const int32_t angles[3] = {0, 0, 0};
    // Subtracting the mesh's lowest z rests its underside on the ground: with ground at 50 and a
    // minimum of -2, the origin goes to 52.
    nextStaticId = mapLoader->PlaceMesh(objectsTree, mesh, nextStaticId, {x, y, height - minimum.z},
                                        {1.0f, 1.0f, 1.0f}, angles);
}

void VorlaneEngine::Link(const std::string& instance, const std::string& script)
{
    const auto found = mapObjects.find(InternedName(instance.c_str()));
    if (found == mapObjects.end()) {
        DebugMessage("*ERROR* failed to locate map object %s to link up to script %s\n", instance.c_str(),
                     script.c_str());
        return;
    }
    char name[kScriptNameSize];
    MakeScriptName(script.c_str(), name);
    // The check is made on the finished name, after numbering, since that is the text put into the
    // batch command.
    if (!IsSafeMapName(name, kMaxScriptName)) {
        LogWrite(LOG_ERROR, kCategory, "vle_link", "Refused the script name '%.64s'", name);
        return;
    }
    // The target must be set before the batch runs, because RelativeObject reads it for each
    // object the batch places. It stays set until the next link.
    linkedObject = found->second;
    CommandParser* parser = CommandParser::Global();
    if (parser == nullptr)
        return;
    const ScriptRunGuard guard(nullptr, parser, this, nullptr);
    parser->Execute("batch %s.lst", name);
}

void VorlaneEngine::RelativeObject(const std::vector<std::string>& args)
{
    MapObjectPlacement placement;
    placement.name = InternedName(args[1].c_str());
    placement.id = MapObjectPlacement::kRelativeObjectIds;
    const Vector3d local{ParseFloat(args[2]), ParseFloat(args[3]), ParseFloat(args[4])};
    linkedObject.transform.TransformPoint(local, placement.position);
    // The angles are added as unsigned values so that a sum beyond 32 bits wraps around, where
    // signed addition would be undefined.
    for (int i = 0; i < 3; ++i)
        placement.rotation[i] =
            int32_t(uint32_t(linkedObject.rotation[i]) + uint32_t(ParseInt(args[size_t(8 + i)])));
    // Names starting with "ext_", in either case, are set on the ground below them. If no ground
    // is found they keep the height from the linked object's transform.
    if (strncasecmp(placement.name.Text(), "ext_", 4) == 0 && m_engine != nullptr) {
        float height = 0.0f;
        if (m_engine->GroundHeightAt(placement.position, height, nullptr))
            placement.position.z = height;
    }
    // The transform is computed after the ground adjustment, or it would still hold the old
    // height.
    placement.transform = MapObjectPlacement::TransformOf(placement.position, placement.rotation);
    flairQueue.push_back(placement);
}

void VorlaneEngine::EnableEditor()
{
    // Attaches at most once while the flag is set, and needs both a map script and an objects
    // tree.
    if (editorEnabled || !mapLoader || objectsTree == nullptr)
        return;
    mapLoader->AttachEditor(objectsTree);
    mapLoader->SelectNearest(cameraPosition);
    editorEnabled = true;
}

void VorlaneEngine::CopyEditorStatus()
{
    if (!editorEnabled || !mapLoader)
        return;
    const char* status = mapLoader->GetEditorStatus();
    // The status passes through "%s" so that percent signs in it stay plain text. Text over 511
    // characters is cut.
    std::snprintf(editorStatus, sizeof(editorStatus), "%s", status != nullptr ? status : "");
}

void VorlaneEngine::ScriptCommand(int id, const std::vector<std::string>& args)
{
    const size_t count = args.size() - 1;
    switch (id) {
    case kScriptObject:
        // The second name is used only when exactly two are given. One argument, or more than two,
        // falls back to "gameobject".
        if (count >= 1)
            mapLoader->AddScriptObject(InternedName(args[1].c_str()),
                                       InternedName(count == 2 ? args[2].c_str() : "gameobject"),
                                       cameraPosition, cameraAngles);
        return;
    case kScriptNearest:
        if (count == 0)
            mapLoader->SelectNearest(cameraPosition);
        return;
    case kScriptComeHere:
        if (count == 0)
            mapLoader->MoveSelected(cameraPosition, cameraAngles);
        return;
    case kScriptDelete:
        // The nearest remaining object is selected after the deletion, so repeating the command
        // goes on to the next one.
        if (count == 0) {
            mapLoader->DeleteSelected();
            mapLoader->SelectNearest(cameraPosition);
        }
        return;
    case kScriptSave:
        if (count == 0)
            mapLoader->SaveScript();
        return;
    default:
        return;
    }
}

void VorlaneEngine::SelectBuilding()
{
    if (m_engine == nullptr)
        return;
    Vector3d bounds[3];
    const int32_t picked = m_engine->PickBuilding(cameraPosition, bounds);
    // The engine's 0 for no building is stored as -1. The old bounds are left as they were, so
    // selectedBuilding must be checked before they are used.
    if (picked == 0) {
        selectedBuilding = -1;
        return;
    }
    // Picking the same building again changes nothing and prints no second message.
    if (picked == selectedBuilding)
        return;
    selectedBuilding = picked;
    std::copy(bounds, bounds + 3, selectionBounds);
    selectionFlag = 0;
    DebugMessage("Building: %d selected", picked);
}

void VorlaneEngine::BuildingChange(const std::vector<std::string>& args)
{
    if (m_engine == nullptr || m_host == nullptr)
        return;
    Vector3d camera;
    m_engine->GetCameraPosition(camera);
    // No argument gives state 1, "hacked" gives 2, "offline" gives 3 and any other word gives 0.
    // The words are case-sensitive.
    int32_t state = 1;
    if (args.size() == 2)
        state = args[1] == "hacked" ? 2 : args[1] == "offline" ? 3 : 0;
    m_host->SetNearestBuildingLighting(camera, state);
}

void VorlaneEngine::GetMapBounds(const char* mapName, ResourceDatabase* database, float& minX, float& minY,
                                 float& maxX, float& maxY)
{
    if (std::strncmp(mapName, "map", 3) == 0) {
        minX = minY = 0.0f;
        maxX = maxY = 8192.0f;
    } else {
        minX = minY = -512.0f;
        maxX = maxY = 512.0f;
    }
    Resource* resource = database != nullptr ? database->Find(InternedName(mapName)) : nullptr;
    if (resource == nullptr)
        return;
    // The defaults are already in place, so a resource that gives only some of the four properties
    // keeps the default for the rest.
    resource->GetFloatProperty(InternedName("MapMinX"), minX);
    resource->GetFloatProperty(InternedName("MapMinY"), minY);
    resource->GetFloatProperty(InternedName("MapMaxX"), maxX);
    resource->GetFloatProperty(InternedName("MapMaxY"), maxY);
}

void VorlaneEngine::SetClockDigits(int32_t first, int32_t second)
{
    first = std::clamp(first, 0, 99);
    second = std::clamp(second, 0, 99);
    // Names and materials are looked up once, on the first call. A material that is null then
    // stays null, and its digit is skipped from then on.
    if (!m_clockReady) {
        for (int digit = 0; digit < 10; ++digit) {
            char name[24];
            std::snprintf(name, sizeof(name), "clock_%d", digit);
            m_clockDigits[digit] = InternedName(name);
        }
        for (int i = 0; i < 4; ++i)
            m_clockMaterials[i] =
                m_engine != nullptr ? m_engine->LocateMaterial(InternedName(kClockMaterials[i])) : nullptr;
        m_clockReady = true;
    }
    // The order matches kClockMaterials, lowest digit first: 12 and 34 give 4, 3, 2, 1.
    const int32_t digits[4] = {second % 10, second / 10, first % 10, first / 10};
    for (int i = 0; i < 4; ++i) {
        if (digits[i] == m_clockShown[i])
            continue;
        // The digit is recorded even when there is no material to draw it on, so the getters still
        // report the numbers that were set.
        m_clockShown[i] = digits[i];
        if (m_clockMaterials[i] != nullptr && m_engine != nullptr)
            m_engine->ForceTexture(m_clockMaterials[i], 1, m_clockDigits[digits[i]]);
    }
}

void VorlaneEngine::MakeScriptName(const char* scriptName, char output[kScriptNameSize])
{
    std::memset(output, 0, kScriptNameSize);
    for (int i = 0; i < 2; ++i) {
        const size_t length = std::strlen(kScriptPrefixes[i]);
        if (strncasecmp(scriptName, kScriptPrefixes[i], length) == 0) {
            // Each prefix has one counter, shared by all scripts that start with it whatever
            // follows.
            const int32_t count = ++scriptNameCounters[i];
            // The first "vt_building_nc_5" keeps 11 + 3 characters and becomes "vt_building_nc_1".
            // If "vt_building_tr" comes next, it becomes "vt_building_tr_2". A shorter name is
            // used whole.
            std::snprintf(output, kScriptNameSize, "%.*s_%d", int(length + 3), scriptName, count);
            return;
        }
    }
    // Other names are copied unchanged, cut to 127 characters if longer.
    std::snprintf(output, kScriptNameSize, "%s", scriptName);
}

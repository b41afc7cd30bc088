// The game controller's map load: a request queued by the server's load-map message or "vlc_loadmap",
// stepped once per frame through the world's phased load, the map's objects and data files, the
// server's readiness message and the checksum check, to the end of the load.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/CharacterMessages.h"
#include "utils/IdPool.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/DropzonManager.h"
#include "vlclient/game/LocalizedTemplate.h"
#include "vlclient/game/MapLoader.h"
#include "vlclient/game/MapObjectLoader.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/MusicManager.h"
#include "vlengine/VorlaneEngine.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int32_t kStepWorldLoad = 3;
constexpr int32_t kStepWaitForPlayer = 4;
constexpr int32_t kStepFinish = 30;
// The guid of the offline training's avatar.
constexpr int32_t kTrainingAvatarGuid = 15010;
constexpr uint32_t kTrainingMissionDelayMs = 5000;
constexpr size_t kChatLineUnits = 256;

// No server names the offline soldier: he takes the character named on the command line, else the
// localised name of a new soldier, so that his chat lines and his name label read like anyone's.
void NameOfflineSoldier(GameObject& player, VorlaneStringMap* strings)
{
    if (!player.IsKindOf(kGameObjectTypeAvatar))
        return;
    const std::string& chosen = ClientOptions::Global().CommandLineCharacterName;
    UIString name = UINarrowToWide(chosen);
    if (name.empty() && strings != nullptr)
        name = strings->LookupString("@OfflineSoldierName");
    static_cast<Avatar&>(player).SetName(name);
}

uint32_t NowSeconds()
{
    return Timer::Instance()->GetMilliseconds() / 1000u;
}

// An offline map has no server to make its orbital shuttles or to seat its pads in their buildings: the load
// does both. The shuttles take guids from here upward.
constexpr uint16_t kFirstOfflineShuttleGuid = 17000;
// A loose pad joins the nearest building within this distance.
constexpr float kPadBuildingReach = 500.0f;
// "orbital_shuttle_z_rotation" counts turns of this many angle units.
constexpr int32_t kShuttleRotationStep = 45;

// The integer of a raw definition key, fallback when it is absent or not a number.
int32_t IntValue(const ObjectProperties& definition, const char* key, int32_t fallback)
{
    std::string text;
    int32_t value = fallback;
    if (definition.GetValueString(InternedName(key), text) && !ParseInt(text.c_str(), value))
        value = fallback;
    return value;
}

// Every pad of the type without a parent becomes a child of the nearest building within reach whose class
// takes detached pads, in the slot after its children.
void AttachPadsOfType(GameObjectManager& objects, GameObjectTypeId padType)
{
    std::vector<GameObject*> pads;
    objects.GetObjectsOfType(padType, pads);
    for (GameObject* pad : pads) {
        if (pad->mParent != nullptr)
            continue;
        auto* building = dynamic_cast<Building*>(
            objects.FindNearestObjectWithin(pad->mPosition, kGameObjectTypeBuilding, kPadBuildingReach));
        const BuildingProperties* properties =
            building != nullptr ? building->GetBuildingProperties() : nullptr;
        if (properties == nullptr || !properties->hasdetachedmountzones)
            continue;
        // The slot the count names may be taken when the building's slots have gaps: the next free one
        // keeps its occupant where it is.
        uint32_t slot = uint32_t(building->mChildCount) + 1;
        while (building->GetChildAt(slot) != nullptr)
            ++slot;
        building->AddChild(pad, slot);
    }
}

void AttachPadsToBuildings(GameObjectManager& objects)
{
    AttachPadsOfType(objects, kGameObjectTypeOrbitalShuttlePad);
    AttachPadsOfType(objects, kGameObjectTypeVehicleCreationPad);
}

// The buildings of the class, and the children of the class of every other building; false online (the
// server places its shuttles) or when none is found.
bool FindBuildingsByClass(GameObjectManager& objects, bool offline, const char* className,
                          std::vector<GameObject*>& found)
{
    if (!offline)
        return false;
    std::vector<GameObject*> buildings;
    objects.GetObjectsOfType(kGameObjectTypeBuilding, buildings);
    for (GameObject* building : buildings) {
        if (strcasecmp(building->GetClassName(), className) == 0) {
            found.push_back(building);
            continue;
        }
        for (GameObject* child : building->mChildren)
            if (child != nullptr && strcasecmp(child->GetClassName(), className) == 0)
                found.push_back(child);
    }
    return !found.empty();
}

// One orbital shuttle of the map's class on each of its parents, turned by the map's rotation, in the
// parent's next slot.
void CreateOrbitalShuttles(GameObjectManager& objects, const ObjectProperties& entry, uint16_t firstGuid)
{
    if (IntValue(entry, "num_orbital_shuttles", 0) == 0)
        return;
    // The class name is data: it is taken as it stands, never as a format.
    std::string shuttleClass;
    std::string parentClass;
    entry.GetValueString(InternedName("orbital_shuttle_name"), shuttleClass);
    entry.GetValueString(InternedName("orbital_shuttle_parent_name"), parentClass);
    std::vector<GameObject*> parents;
    if (!FindBuildingsByClass(objects, true, parentClass.c_str(), parents))
        return;
    const int32_t rotation = IntValue(entry, "orbital_shuttle_z_rotation", 0) * kShuttleRotationStep;
    uint32_t guid = firstGuid;
    for (GameObject* parent : parents) {
        if (guid > 0xFFFFu)
            break;
        EulerAngles16 orientation = parent->mOrientation;
        orientation.z += rotation;
        GameObject* shuttle =
            objects.CreateGameObject(InternedName(shuttleClass.c_str()), uint16_t(guid++), 0);
        if (shuttle == nullptr || !shuttle->IsKindOf(kGameObjectTypeFlightVehicle) ||
            shuttle->mClientObject == nullptr)
            continue;
        shuttle->SetOrientation(orientation);
        shuttle->SetPosition(parent->mPosition);
        parent->AddChild(shuttle, uint32_t(parent->GetNumChildSlots()));
    }
}

} // namespace

void VorlaneGame::RequestLoadMap(const std::string& mapName, const std::string& zoneName, uint16_t idBase,
                                 uint16_t idCount, bool combat, bool training, uint32_t serverChecksum)
{
    // The map name reaches file names and console lines, the zone name only texts: each is checked here,
    // whatever the caller checked.
    if (!IsSafeMapName(mapName) || !IsLoadableZoneName(zoneName)) {
        LogWrite(LOG_ERROR, "VorlaneGame", "RequestLoadMap", "Refused the map '%.64s' of zone '%.64s'",
                 mapName.c_str(), zoneName.c_str());
        return;
    }
    m_zoneName = zoneName;
    m_zoneId = m_parts.GetZoneId(zoneName);
    m_inSanctuary = IsSanctuaryZone(m_zoneId);
    m_loadMapRequest = std::make_unique<LoadMapRequest>();
    if (VlComm* comm = m_parts.GetComm())
        comm->SetDeliver(false);

    // The local projectiles' ids must neither be 0 nor wrap past 65535 onto other objects.
    uint32_t base = idBase;
    uint32_t count = idCount;
    if (base < 1 || base + count > 65536u) {
        base = base < 1 ? 1 : base;
        count = base + count > 65536u ? 65536u - base : count;
        LogWrite(LOG_ERROR, "VorlaneGame", "RequestLoadMap", "Projectile ids %u+%u clamped to %u+%u",
                 unsigned(idBase), unsigned(idCount), unsigned(base), unsigned(count));
    }
    LoadMapRequest& request = *m_loadMapRequest;
    request.mapName = mapName;
    request.zoneName = zoneName;
    request.idBase = uint16_t(base);
    request.idCount = uint16_t(count);
    request.combat = combat;
    request.serverChecksum = int32_t(serverChecksum);
    m_parts.SetTrainingOption(training);
    m_parts.ShowLoadingScreen();
    // A message the escape menu shows and the character pane belong to the map being left.
    if (HUD* hud = m_parts.GetHud())
        hud->CloseTransientWindows();
    ResetSession();
    m_firstShuttleMessage = true;
    m_localProjectileIds = std::make_unique<IdPool>(uint16_t(base), count, true);
    m_idPool = std::make_unique<IdPool>(kIdPoolBase, kIdPoolCount, false);
}

void VorlaneGame::OnBeginZoning()
{
    if (m_parts.IsMapViewShown())
        m_parts.ToggleMapView(true);
    m_zoneName.clear();
    m_zoneId = m_parts.GetZoneId(m_zoneName);
    m_inSanctuary = IsSanctuaryZone(m_zoneId);
    m_parts.ShowLoadingPage();
}

bool VorlaneGame::ProcessLoadMap()
{
    if (m_loadMapRequest == nullptr)
        return true;
    LoadMapRequest& request = *m_loadMapRequest;
    const bool connected = m_parts.IsWorldConnected();
    if (m_offline || connected)
        ++request.step;
    else if (request.step == 0)
        request.step = 1;
    else
        return false; // an online load waits for its connection
    bool answer = true;
    switch (request.step) {
    case 1:
        answer = false;
        m_firstShuttleMessage = true;
        m_mapLoaded = false;
        m_loadFinished = false;
        m_deadStateFlag = false;
        m_currentRegion = 0;
        break;
    case 2: {
        if (VorlaneEngine* world = m_parts.GetWorld(true))
            world->LoadMap(InternedName(request.mapName.c_str()));
        m_mapName = request.mapName;
        m_zoneName = request.zoneName;
        m_zoneId = m_parts.GetZoneId(m_zoneName);
        if (m_objectManager != nullptr)
            m_objectManager->SetCombatAllowed(request.combat);
        m_inSanctuary = IsSanctuaryZone(m_zoneId);
        const char* shortName = ZoneTable::Instance().GetShortNameByMapName(request.mapName.c_str());
        m_homeMap = shortName != nullptr && std::strstr(shortName, "home") != nullptr;
        m_mapLoadStartSeconds = NowSeconds();
        break;
    }
    case kStepWorldLoad: {
        int32_t percent = 0;
        VorlaneEngine* world = m_parts.GetWorld(false);
        if (world != nullptr && world->LoadMapStep(&percent) != nullptr) {
            --request.step;
            break;
        }
        m_mapLoaded = true;
        LoadMapObjects();
        m_parts.OnLoginComplete();
        TerrainMap::Instance().Load(request.mapName.c_str());
        DropzonManager::Instance().SetAndLoadFilename("");
        WaterHeightManager::Instance().Load(request.mapName.c_str());
        std::vector<GameObject*> buildings;
        if (m_objectManager != nullptr)
            m_objectManager->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
        m_parts.ExtractBuildingPaths(buildings);
        LogWrite(LOG_INFO, "VorlaneGame", "LoadMap", "Map '%s' loaded", request.mapName.c_str());
        if (VlComm* comm = m_parts.GetComm()) {
            comm->SetDeliver(true);
            comm->SendBeginZoning();
        }
        const int32_t local =
            m_objectManager != nullptr ? int32_t(m_objectManager->ComputeMapObjectChecksum()) : 0;
        m_checksumOk = request.serverChecksum == -1 || local == request.serverChecksum;
        if (m_checksumOk)
            LogWrite(LOG_INFO, "Network", "ProcessLoadMap", "Local checksum %08d.  Server checksum %08d",
                     local, request.serverChecksum);
        else
            LogWrite(LOG_ERROR, "Network", "ProcessLoadMap",
                     "Invalid checksum detected.  Local checksum %08d.  Server checksum %08d", local,
                     request.serverChecksum);
        break;
    }
    case kStepWaitForPlayer:
        if (connected && m_current == nullptr && !m_deadStateFlag)
            --request.step;
        break;
    case kStepFinish: {
        const uint32_t start = m_mapLoadStartSeconds;
        FinishMapLoad();
        m_loadFinished = true;
        m_mapLoadStartSeconds = NowSeconds() - start;
        break;
    }
    default:
        break; // steps 5 to 29 let frames pass
    }
    return answer;
}

void VorlaneGame::LoadMapObjects()
{
    ResetMapSoundEmitters();
    VorlaneEngine* world = m_parts.GetWorld(false);
    EngineHandle* tree = nullptr;
    if (world != nullptr)
        tree = world->objectsTree != nullptr ? world->objectsTree : world->virtualSpaceTree;
    if (tree == nullptr) {
        LogWrite(LOG_ERROR, "Game", "LoadMapObjects", "Map contained no object quad tree");
        return;
    }
    MapObjectLoader loader(m_objectManager.get(), m_idPool.get(), m_parts.GetWorldEngine());
    MapObjectRecordList records;
    loader.CollectRecords(tree, &records);
    loader.LoadMapObjects(records);
    if (m_parts.IsWorldConnected() && m_objectManager != nullptr && m_idPool != nullptr) {
        if (VorlaneEngine* made = m_parts.GetWorld(true))
            if (auto* script = dynamic_cast<MapLoader*>(made->mapLoader.get()))
                script->CreateScriptObjects(*m_objectManager, *m_idPool);
    }
    if (m_objectManager != nullptr)
        m_objectManager->NotifyMapObjectsLoaded();
    for (const auto& record : records)
        if (record->object != nullptr)
            record->object->SetStateReceived(true);
    if (m_offline && m_objectManager != nullptr) {
        const InternedName mapName(m_mapName.c_str());
        ObjectProperties* entry = m_objectManager->GetBuildingProperties(mapName);
        if (entry == nullptr)
            entry = m_objectManager->GetGameObjectProperties(mapName);
        if (entry != nullptr) {
            AttachPadsToBuildings(*m_objectManager);
            CreateOrbitalShuttles(*m_objectManager, *entry, kFirstOfflineShuttleGuid);
        }
    }
    MapObjectLoader::ReleaseRecords(records);
}

UIString VorlaneGame::ZoneDisplayName(const std::string& zoneName) const
{
    VorlaneStringMap* strings = m_parts.GetStringMap();
    if (strings == nullptr)
        return UIString();
    // A map outside the zone table (the training maps) has its name under its own map name's key.
    if (ZoneTable::GetIdByName(zoneName.c_str()) == 0) {
        const std::string mapKey = "@" + m_mapName;
        UIString name = strings->LookupString(mapKey);
        if (name != u"(" + UINarrowToWide(mapKey) + u")")
            return name;
    }
    const char* key = ZoneTable::GetLocalizedKeyByName(zoneName.c_str());
    return strings->LookupString(key != nullptr ? key : "");
}

void VorlaneGame::FinishMapLoad()
{
    if (m_loadMapRequest == nullptr)
        return;
    const std::string zoneName = m_loadMapRequest->zoneName;
    const bool combat = m_loadMapRequest->combat;
    if (MusicManager* music = m_parts.GetMusic())
        music->EnterZone(m_zoneId);
    m_parts.CloseLoadingScreen();
    HUD* hud = m_parts.GetHud();
    VorlaneStringMap* strings = m_parts.GetStringMap();
    // The zone is announced when the player enters it, not again when a mission loads the map he is in.
    const std::string entered = m_mapName + " " + zoneName;
    if (hud != nullptr && strings != nullptr && entered != m_announcedZone) {
        m_announcedZone = entered;
        hud->PrintToChat(FillLocalizedTemplate(*strings, "@Enter_zone", {TextArgument(ZoneDisplayName(zoneName))},
                                               kChatLineUnits));
        hud->PrintLocalizedToChat(combat ? "@enter_pvp" : "@enter_nopvp");
    }
    m_loadMapRequest.reset();
    m_xpEvents.Build();

    OfflineTrainingMission mission;
    if (m_parts.GetOfflineTrainingMission(mission)) {
        const int32_t empire = mission.empire >= 0 && mission.empire <= 2 ? mission.empire : 0;
        Vector3d point = mission.point;
        int32_t yaw = mission.yaw;
        if (strcasecmp(mission.map.c_str(), "home") == 0) {
            point = mission.empirePoints[2 - empire];
            yaw = mission.empireYaws[2 - empire];
        }
        static constexpr const char* kEmpires[3] = {"tr", "nc", "vs"};
        char line[160];
        std::snprintf(line, sizeof(line), "ic_create avatar %f %f %f %d", point.x, point.y, point.z,
                      kTrainingAvatarGuid);
        m_parts.ExecuteCommand(line);
        std::snprintf(line, sizeof(line), "ic_setempire %d %s", kTrainingAvatarGuid, kEmpires[empire]);
        m_parts.ExecuteCommand(line);
        for (const char* format :
             {"ic_setgender %d m", "ic_setarmortype %d lite", "ic_setface %d 1", "vlc_current %d"}) {
            std::snprintf(line, sizeof(line), format, kTrainingAvatarGuid);
            m_parts.ExecuteCommand(line);
        }
        if (GameObject* player = GetPlayerObject()) {
            player->SetOrientation(EulerAngles16{0, 0, yaw});
            NameOfflineSoldier(*player, strings);
        }
        if (!mission.started && m_scheduler != nullptr)
            m_scheduler->Schedule(kEventStartOfflineMission, kTrainingMissionDelayMs, 0, 0, nullptr, this);
    } else {
        if (m_offline)
            m_parts.ExecuteCommand("vle_fakeserver");
        if (!m_checksumOk && hud != nullptr)
            hud->PrintLocalizedToChat("@InvalidDataChecksumMessage");
    }
    m_parts.MergeNameTable();
}

// The map, radar, waypoint and building actions.
#include "vlclient/scripting/MapEvents.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MapOverlayMessages.h"
#include "messages/WorldStateMessages.h"
#include "platform/sys/Rand.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/social/SquadManager.h"

#include <sstream>
#include <vector>

namespace {

// Points the player to places on the map and radar, waits for him to get there, and stages
// facility status locally. Actions that set something return false at once, so the walk moves on;
// waits return true, and so run again next frame, until their condition holds. A missing service
// lets a setting action pass without effect but keeps a wait waiting. Services are fetched from
// the engine's host on each Update and not kept in the events.
MissionScriptHost& MapActionHost()
{
    return MissionScript::Instance()->GetHost();
}

HUDOverheadMap* MapActionOverheadMap()
{
    HUD* hud = MapActionHost().GetHud();
    return hud != nullptr ? hud->GetOverheadMap() : nullptr;
}

// A 16-bit zone text narrowed unit by unit.
std::string NarrowMapBuildingName(const UIString& name)
{
    std::string narrow;
    narrow.reserve(name.size());
    // Only the low byte of each unit survives: 0x0141 becomes 0x41, the letter A. Names within 8
    // bits compare faithfully.
    for (const auto unit : name)
        narrow.push_back(static_cast<char>(unit));
    return narrow;
}

} // namespace

bool SetWaypointEvent::Update()
{
    MissionScriptHost& host = MapActionHost();
    SquadManager* squads = host.GetSquadManager();
    // A waypoint for another zone is dropped and the event still finishes. A height of exactly 0
    // selects the ground kind.
    if (squads != nullptr && zoneId == host.GetCurrentZoneId())
        squads->SetWaypoint(position.z != 0.0f ? kHeightWaypoint : kGroundWaypoint, position, zoneId, 0,
                            true);
    return false;
}

std::string SetWaypointEvent::Describe()
{
    std::ostringstream text;
    text << GetName().Text() << " Position: (" << position.x << ", " << position.y << ") "
         << " Zone ID: " << static_cast<uint32_t>(zoneId);
    return text.str();
}

bool WaitWaypointEvent::Update()
{
    ClientGameObject* client = MissionScript::Instance()->GetPlayerClient();
    SquadManager* squads = MapActionHost().GetSquadManager();
    const GameObject* player = client != nullptr ? client->GetGameObject() : nullptr;
    if (player == nullptr || squads == nullptr)
        return true;
    float groundX = 0.0f, groundY = 0.0f;
    int32_t zone = 0;
    const bool ground = squads->GetPersonalWaypoint(groundX, groundY, zone);
    // A negative value stands for no radius: the wait ends once a ground waypoint exists, and
    // leaves it in place.
    if (radiusSquared < 0.0f)
        return !ground;
    // A ground waypoint counts in the plane (at the player's height), one with a height in space.
    const Vector3d at = player->mPosition;
    Vector3d target{0.0f, 0.0f, at.z};
    Vector3d high;
    // The ground waypoint wins when both kinds exist. Taking the player's own height makes dz 0,
    // which leaves a distance in the plane.
    if (ground)
        target = {groundX, groundY, at.z};
    else if (squads->GetLocalWaypoint(SetWaypointEvent::kHeightWaypoint, high, zone))
        target = high;
    const float dx = at.x - target.x, dy = at.y - target.y, dz = at.z - target.z;
    // Squares are compared, so no root is needed, and the limit itself is still outside: with
    // radiusSquared 100, offsets 6 and 8 give 100 and wait, 6 and 7 give 85 and finish.
    if (dx * dx + dy * dy + dz * dz >= radiusSquared)
        return true;
    squads->RemoveLocalWaypoint(SetWaypointEvent::kGroundWaypoint);
    squads->RemoveLocalWaypoint(SetWaypointEvent::kHeightWaypoint);
    return false;
}

std::string WaitWaypointEvent::Describe()
{
    std::ostringstream text;
    text << GetName().Text() << " Radius Squared: " << radiusSquared;
    return text.str();
}

bool SelectContinentEvent::Update()
{
    if (HUDOverheadMap* map = MapActionOverheadMap())
        map->SelectContinent(continentId);
    return false;
}

bool WaitUntilSelectedContinentEvent::Update()
{
    HUDOverheadMap* map = MapActionOverheadMap();
    if (map == nullptr || map->GetContinent() != continentId)
        return true;
    // The right continent alone is not enough; while the map is in its global view this returns
    // true and the wait goes on.
    return map->IsGlobalView();
}

std::string WaitUntilSelectedContinentEvent::Describe()
{
    return std::string(GetName().Text()) +
           " Continent ID: " + std::to_string(static_cast<uint32_t>(continentId));
}

bool MapZoomEvent::Update()
{
    HUDOverheadMap* map = MapActionOverheadMap();
    return map == nullptr || map->GetZoomLevel() != zoomLevel;
}

bool RadarRangeEvent::Update()
{
    HUD* hud = MapActionHost().GetHud();
    HUDRadar* radar = hud != nullptr ? hud->GetRadar() : nullptr;
    // The floats are compared exactly, so radarRange must be a value the radar really takes, or
    // the wait does not end.
    return radar == nullptr || radar->GetRange() != radarRange;
}

bool SetKeyLocationEvent::Update()
{
    ClientZoneDataManager* zones = MapActionHost().GetZoneData();
    if (second || zones == nullptr)
        return false;
    HotspotUpdateMessage update(static_cast<uint32_t>(MapActionHost().GetCurrentZoneId()));
    for (int decoy = 0; decoy < 3; ++decoy) {
        // The first draw moves y and the second x, so swapping these lines changes the decoys of a
        // given random sequence. A draw of a quarter of kRandMax gives 0.25, an offset of 250.
        const float v = static_cast<float>(platform::Rand()) / static_cast<float>(platform::kRandMax);
        const float u = static_cast<float>(platform::Rand()) / static_cast<float>(platform::kRandMax);
        update.AddHotSpot(position.x + kDecoySpread * u, position.y + kDecoySpread * v);
    }
    update.AddHotSpot(position.x, position.y);
    zones->OnHotSpotUpdate(update);
    return false;
}

bool BuildingInfoEvent::Update()
{
    MissionScriptHost& host = MapActionHost();
    ClientZoneDataManager* zones = host.GetZoneData();
    if (zones == nullptr)
        return false;
    const int32_t zoneId = host.GetCurrentZoneId();
    // Copies: the updates below may change both lists.
    std::vector<std::pair<int32_t, int32_t>> records;
    for (const BuildingInformation* record : zones->GetBuildings())
        if (record != nullptr && record->zoneId == zoneId)
            records.emplace_back(record->zoneId, record->mapGuid);
    GameObjectManager* objects = host.GetObjectManager();
    FacilityRegistry* facilities = objects != nullptr ? objects->GetFacilityRegistry() : nullptr;
    // Without a registry the list is empty, and the zone data below is still updated.
    const std::vector<Building*> buildings =
        facilities != nullptr ? facilities->GetBuildings() : std::vector<Building*>();
    for (const auto& [zone, mapGuid] : records) {
        // The match is exact, including case, and the loop goes on after a hit, so several
        // buildings may share the name.
        if (NarrowMapBuildingName(zones->GetBuildingName(zone, mapGuid)) != buildingName)
            continue;
        BuildingInfo info;
        info.zoneId = zone;
        info.mapGuid = mapGuid;
        info.resourceLevelIndicator = resourceLevel;
        info.hackEmpire = -1;
        info.ownership = empire;
        info.generatorState = 0;
        info.spawnTubesActive = true;
        BuildingInfoUpdateMessage update(info);
        zones->OnBuildingInfoUpdate(update);
        for (Building* building : buildings) {
            if (building == nullptr || building->mMapObjectId != mapGuid)
                continue;
            building->SetPowerState(0);
            building->SetEmpire(empire);
            building->SetResourceState(0);
            building->SetGeneratorState(0);
            // The silo takes the level times 100, while the message above carries it unscaled:
            // level 7 is stored as 700.
            if (BuildingResourceSilo* silo = building->GetResourceSilo())
                silo->SetResourceLevel(static_cast<float>(resourceLevel) * 100.0f);
            // At most one world object is changed for each record, the first with its map guid.
            break;
        }
    }
    return false;
}

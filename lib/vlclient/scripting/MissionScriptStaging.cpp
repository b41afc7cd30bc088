// Mission script engine: the builders of the respawn, drop-pod and zone keywords and of the map, radar,
// waypoint and building keywords.
#include "game_objects/model/GameObject.h"
#include "vlclient/scripting/MapEvents.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/RespawnEvents.h"

namespace {

// Makes the event (which joins the engine's events), names it and appends it to the root.
template <class Event> Event* AppendStagingEvent(MissionScript& engine, const char* name)
{
    // The root is used without a check, so BuildBegin must have made one before a builder in this
    // file runs. The append order is the order of the keywords, as each new event goes in as
    // another child of that same root.
    auto* event = new Event();
    event->SetName(InternedName(name));
    engine.rootEvent->AddChild(event);
    // The pointer is only lent to the builder for filling in the event's fields; the engine owns
    // the event, so a caller must not delete it.
    return event;
}

} // namespace

void MissionScript::BuildShowRespawn()
{
    AppendStagingEvent<ShowRespawnEvent>(*this, "$show_respawn");
}

void MissionScript::BuildWaitOnRespawn(int32_t type)
{
    // Unlike BuildWait, which follows its event with a "$sync", this appends the wait event alone.
    AppendStagingEvent<WaitOnRespawnEvent>(*this, "$wait_on_respawn")->respawnType = type;
}

void MissionScript::BuildChangeSpawnPoint(int32_t type, bool available, float x, float y, float z)
{
    auto* event = AppendStagingEvent<ChangeSpawnPointEvent>(*this, "$change_spawn_point");
    event->respawnType = type;
    event->available = available;
    event->position = {x, y, z};
}

void MissionScript::BuildShowDropPodUi(int32_t zone)
{
    AppendStagingEvent<ShowDropPodUiEvent>(*this, "$show_droppod_ui")->zoneId = zone;
}

void MissionScript::BuildLaunchDropPod()
{
    AppendStagingEvent<LaunchDropPodEvent>(*this, "$launch_droppod");
}

void MissionScript::BuildWaitUntilDropZone()
{
    AppendStagingEvent<WaitUntilDropZoneEvent>(*this, "$wait_until_drop_zone");
}

void MissionScript::BuildZone(int32_t zone)
{
    AppendStagingEvent<ZoneEvent>(*this, "$zone")->zoneId = zone;
}

void MissionScript::BuildWaitUntilZone(int32_t zone)
{
    AppendStagingEvent<WaitUntilZoneEvent>(*this, "$wait_until_zone")->zoneId = zone;
}

void MissionScript::BuildShowMissionSelection()
{
    AppendStagingEvent<ShowMissionSelectionEvent>(*this, "$show_mission_selection");
}

void MissionScript::BuildSetWaypoint(float x, float y, float z, int32_t zone)
{
    auto* event = AppendStagingEvent<SetWaypointEvent>(*this, "$set_waypoint");
    event->position = {x, y, z};
    event->zoneId = zone;
}

void MissionScript::BuildWaitWaypoint(float radius)
{
    // The radius is kept squared, so 5 is stored as 25. A negative radius is stored as given: -1
    // stays -1, where squaring would turn it into an ordinary radius of 1 and lose the sign.
    AppendStagingEvent<WaitWaypointEvent>(*this, "$wait_waypoint")->radiusSquared =
        radius >= 0.0f ? radius * radius : radius;
}

void MissionScript::BuildSelectContinent(int32_t continent)
{
    AppendStagingEvent<SelectContinentEvent>(*this, "$select_continent")->continentId = continent;
}

void MissionScript::BuildWaitUntilSelectedContinent(int32_t continent)
{
    AppendStagingEvent<WaitUntilSelectedContinentEvent>(*this, "$wait_until_selected_continent")
        ->continentId = continent;
}

void MissionScript::BuildMapZoom(int32_t level)
{
    AppendStagingEvent<MapZoomEvent>(*this, "$map_zoom")->zoomLevel = level;
}

void MissionScript::BuildRadarRange(float range)
{
    AppendStagingEvent<RadarRangeEvent>(*this, "$radar_range")->radarRange = range;
}

void MissionScript::BuildSetKeyLocation(int32_t selector, float x, float y, float z)
{
    auto* event = AppendStagingEvent<SetKeyLocationEvent>(*this, "$set_key_location");
    // Any selector other than 0, negative ones included, picks the second location.
    event->second = selector != 0;
    event->position = {x, y, z};
}

void MissionScript::BuildBuildingInfo(const std::string& name, int32_t empireCode, int32_t level)
{
    // The codes 3 (the player's own empire) and 4 (the one opposed to it) are read now, from the player
    // this line meets; without a player they name none.
    const GameObject* player = GetPlayer();
    // This value stays for codes outside 0 to 4, and for 3 and 4 when there is no player.
    int32_t empire = GameObject::kEmpireNone;
    // Codes 0 to 2 are taken as the empire number itself and need no player. Code 4 knows two
    // answers only: a VS player gets NC, and a player of any other empire gets VS.
    if (empireCode >= 0 && empireCode <= 2)
        empire = empireCode;
    else if (empireCode == 3 && player != nullptr)
        empire = player->mEmpire;
    else if (empireCode == 4 && player != nullptr)
        empire = player->mEmpire == GameObject::kEmpireVS ? GameObject::kEmpireNC : GameObject::kEmpireVS;
    auto* event = AppendStagingEvent<BuildingInfoEvent>(*this, "$building_info");
    event->buildingName = name;
    // The event holds the resolved empire and not the code, so a later change of the player's
    // empire does not reach it.
    event->empire = empire;
    event->resourceLevel = level;
}

// The respawn, drop-pod and zone actions.
#include "vlclient/scripting/RespawnEvents.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "utils/CommandParser.h"
#include "vlclient/game/RespawnChoices.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <sstream>

namespace {

// Runs the respawn, drop-pod and zone steps of a mission script; an Update that returns true is
// called again, and false ends the event. The steps pass state through the MissionScript instance:
// the allowed respawn type, the flag for event 147 and the drop zone id. For a drop, the map event
// publishes the zone, the spot wait takes it away and puts it back once the spot moves, and the
// launch event leaves drop-pod mode and seats the player. Object creation and map loading go
// through the console parser.
constexpr int32_t kEventDropSequenceStart = 145;

MissionScriptHost& RespawnHost()
{
    return MissionScript::Instance()->GetHost();
}

HUDOverheadMap* RespawnOverheadMap()
{
    HUD* hud = RespawnHost().GetHud();
    return hud != nullptr ? hud->GetOverheadMap() : nullptr;
}

ClientAvatar* RespawnPlayerAvatar()
{
    // Gives null both when there is no player and when the player's client object is not an
    // avatar.
    return dynamic_cast<ClientAvatar*>(MissionScript::Instance()->GetPlayerClient());
}

void DispatchRespawnLine(std::vector<std::string> words)
{
    if (CommandParser* parser = CommandParser::Global())
        parser->Dispatch(words);
}

} // namespace

bool ShowRespawnEvent::Update()
{
    MissionScriptHost& host = RespawnHost();
    // Forced: the map opens even while the player is dead.
    if (!host.IsMapViewShown())
        host.ToggleMapView(true);
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    if (HUDOverheadMap* map = RespawnOverheadMap(); map != nullptr && player != nullptr)
        map->EnterRespawnSelection(player->mPosition, player->mEmpire);
    return false;
}

void WaitOnRespawnEvent::Begin()
{
    MissionScript::Instance()->allowedRespawnType = respawnType;
}

bool WaitOnRespawnEvent::Update()
{
    // Begin stored the type, so the wait lasts until something else changes the engine's value;
    // Begin must therefore run first.
    return MissionScript::Instance()->allowedRespawnType == respawnType;
}

bool ChangeSpawnPointEvent::Update()
{
    RespawnChoices* choices = RespawnHost().GetRespawnChoices();
    // The type indexes the arrays below, so one out of range ends the event with nothing changed.
    if (choices == nullptr || respawnType < 0 || respawnType >= RespawnChoices::kCount)
        return false;
    const auto type = static_cast<size_t>(respawnType);
    // A facility choice without a place of its own takes the place of choice 5.
    if (respawnType == 3 && position.x == 0.0f && position.y == 0.0f && position.z == 0.0f)
        position = choices->positions[5];
    choices->zoneIds[type] = RespawnHost().GetCurrentZoneId();
    // Withdrawing a choice also wipes its place, so an old position cannot linger behind it.
    choices->positions[type] = available ? position : RespawnChoices::UnsetPosition();
    choices->SetAvailable(respawnType, available);
    return false;
}

bool ShowDropPodUiEvent::Update()
{
    MissionScript* engine = MissionScript::Instance();
    // The first call only announces the drop; later calls poll the flag. The flag is cleared
    // before the observers are told, so a 147 raised while they run still counts.
    if (!started) {
        // The drop sequence starts: a stage reached by an earlier drop no longer counts.
        engine->event147Received = false;
        if (GameObjectManager* objects = RespawnHost().GetObjectManager()) {
            const GameObjectEvent event(nullptr, kEventDropSequenceStart);
            objects->NotifyObjectObservers(event);
            objects->NotifyEventObservers(event);
        }
        started = true;
        return true;
    }
    if (!engine->event147Received)
        return true;
    // Published for the spot wait, whose Begin reads it from the engine.
    engine->dropZoneId = zoneId;
    if (ClientAvatar* avatar = RespawnPlayerAvatar())
        avatar->SetDropPodMode(true);
    return false;
}

std::string ShowDropPodUiEvent::Describe()
{
    // The cast prints the id as unsigned: -1 would show as 4294967295.
    return std::string(GetName().Text()) +
           " Target Zone ID: " + std::to_string(static_cast<uint32_t>(zoneId));
}

bool LaunchDropPodEvent::Update()
{
    MissionScript* engine = MissionScript::Instance();
    ClientAvatar* avatar = RespawnPlayerAvatar();
    // Creating and seating happen in the first call and the launch in the next, which finds the
    // pod through the player's parent.
    if (step == 0) {
        if (avatar != nullptr)
            avatar->SetDropPodMode(false);
        // Must come before the lookup by guid below, which finds the pod this command creates.
        DispatchRespawnLine(
            {"ic_create", "droppod", "1000", "1000", "1000", std::to_string(kDropPodGuid), "1"});
        static constexpr const char* kTags[3] = {"tr", "nc", "vs"};
        const OfflineTraining* training = OfflineTraining::Get();
        const int32_t empire = training != nullptr ? training->empire : -1;
        // The empire number indexes the tags: 0 is "tr", 1 "nc", 2 "vs". The unchosen value -1, or
        // no training state, leaves the pod's empire alone.
        if (empire >= 0 && empire <= 2)
            DispatchRespawnLine({"ic_setempire", std::to_string(kDropPodGuid), kTags[empire]});
        GameObjectManager* objects = RespawnHost().GetObjectManager();
        GameObject* pod = objects != nullptr ? objects->GetObject(kDropPodGuid) : nullptr;
        GameObject* player = engine->GetPlayer();
        // The player must leave an old parent before joining the pod, and is never made its own
        // child. If either object is missing, the event still moves on to the launch step.
        if (pod != nullptr && player != nullptr && player != pod) {
            if (player->mParent != nullptr)
                player->RemoveFromParent();
            pod->AddChild(player, 0);
        }
        step = 1;
        return true;
    }
    ClientGameObject* client = engine->GetPlayerClient();
    ClientGameObject* parent = client != nullptr ? client->GetParent() : nullptr;
    GameObject* vehicle = parent != nullptr ? parent->GetGameObject() : nullptr;
    // The launch needs both the game object's type and the client class to fit; a player who is
    // not seated in a flight vehicle launches nothing and the event still ends.
    if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeFlightVehicle))
        if (auto* pod = dynamic_cast<ClientFlightVehicle*>(parent))
            pod->LaunchDropPod();
    return false;
}

std::string LaunchDropPodEvent::Describe()
{
    return GetName().Text();
}

void WaitUntilDropZoneEvent::Begin()
{
    MissionScript* engine = MissionScript::Instance();
    zoneId = engine->dropZoneId;
    // Zeroed while the player chooses; Update restores it from zoneId.
    engine->dropZoneId = 0;
}

bool WaitUntilDropZoneEvent::Update()
{
    HUDOverheadMap* map = RespawnOverheadMap();
    if (map == nullptr)
        return true;
    float x = 0.0f, y = 0.0f;
    map->GetDropLocation(x, y);
    // A start of (0, 0) stands for not yet recorded, and the first other reading becomes the
    // start. Readings of (0, 0), (500, 600), (500, 600), (520, 600) keep waiting three times and
    // end at the fourth.
    if (startX == 0.0f && startY == 0.0f) {
        startX = x;
        startY = y;
    }
    if (x == startX && y == startY)
        return true;
    MissionScript::Instance()->dropZoneId = zoneId;
    return false;
}

std::string WaitUntilDropZoneEvent::Describe()
{
    std::ostringstream text;
    text << GetName().Text() << " Zone ID: " << static_cast<uint32_t>(zoneId)
         << " Starting Drop Location: " << startX << ", " << startY;
    return text.str();
}

bool ZoneEvent::Update()
{
    const char* map = ZoneTable::GetMapNameById(zoneId);
    const char* zone = ZoneTable::GetShortNameById(zoneId);
    // Unknown ids give null names, which are replaced by empty strings because a std::string
    // cannot be built from null.
    DispatchRespawnLine({"vlc_loadmap", map != nullptr ? map : "", zone != nullptr ? zone : ""});
    return false;
}

bool WaitUntilZoneEvent::Update()
{
    MissionScriptHost& host = RespawnHost();
    // The zone id alone is not enough: it may already match while the map is still loading.
    return host.GetCurrentZoneId() != zoneId || host.IsMapLoadPending();
}

std::string WaitUntilZoneEvent::Describe()
{
    return std::string(GetName().Text()) +
           " Target Zone ID: " + std::to_string(static_cast<uint32_t>(zoneId));
}

bool ShowMissionSelectionEvent::Update()
{
    // The page is shown even without a training state; only the running flag needs one.
    if (OfflineTraining* training = OfflineTraining::Get())
        training->running = false;
    RespawnHost().ShowPage("selectmissionoffline");
    return false;
}

std::string ShowMissionSelectionEvent::Describe()
{
    return GetName().Text();
}

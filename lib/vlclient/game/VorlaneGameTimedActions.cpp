// The game controller's timed actions and object actions: the server's reports of the player's actions and
// the object and implant actions it applies to the mirrored objects.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Terminal.h"
#include "game_objects/model/game_object_events.h"
#include "messages/ActionMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/SpawnMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/game/BuildingPathManager.h"
#include "vlclient/game/ClientAvatarActions.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/social/SquadManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The implant actions of the server.
enum ImplantAction : int32_t {
    // The first four actions work on one slot and are range-checked together as a block from
    // kImplantSet to kImplantActivate, so their values must stay adjacent. The last two use only
    // the message's data.
    kImplantSet = 0,
    kImplantRemove = 1,
    kImplantEnable = 2,
    kImplantActivate = 3,
    kImplantSlotCount = 4,
    kImplantProbation = 5,
};

// The progress bar of a repair, and the percentage at which nothing is left to repair.
constexpr int32_t kRepairBar = 2;
// Compared with "less than", so a percentage of 100 or more ends the repair.
constexpr int32_t kRepairDone = 100;

// The object actions of the server.
enum ObjectAction : int32_t {
    kObjectAnchor = 0,
    kObjectUnanchor = 1,
    kObjectNotify = 2,
    kObjectGeneratorAttacked = 3,
    kObjectGeneratorOverload = 4,
    kObjectBurst = 5,
    kObjectStealthOn = 6,
    kObjectStealthOff = 7,
    kObjectPadActivated = 8,
    kObjectVehicleReportOn = 9,
    kObjectVehicleReportOff = 10,
    kObjectSquadPlaces = 11,
    kObjectSquadHotSpot = 12,
};

// The local squad waypoints of the places the server points out: the facilities, the nearest building
// path, the warpgates, and the hot spot nearest the avatar.
constexpr int32_t kWaypointHotSpot = 4;
// The numbers leave room for the counts below: two facilities take 5 and 6, the building path
// takes 7, and three warpgates take 8 to 10. Raising the facility count without moving the path
// would make them overwrite each other.
constexpr int32_t kWaypointFirstFacility = 5;
constexpr int32_t kWaypointBuildingPath = 7;
constexpr int32_t kWaypointFirstWarpgate = 8;
constexpr int32_t kWaypointFacilities = 2;
constexpr int32_t kWaypointWarpgates = 3;
// The building status bit of the facilities the squad is pointed to.
constexpr uint32_t kPointedFacility = 0x4000;

// The client object when the map placed it with a mesh state, else null: a capture terminal's hack lights
// its placed mesh state.
ClientGameObject* Placed(ClientGameObject* client)
{
    return client != nullptr && client->HasEngineMeshState() ? client : nullptr;
}

// The event the controlled object receives with an action's result.
constexpr int32_t kEventActionResult = 19;
// The kinds of the action messages: a hack, a repair, a missing certification, a revive, and the
// character pane's bars.
constexpr int32_t kActionHack = 1;
constexpr int32_t kActionRepair = 2;
constexpr int32_t kActionNoCertification = 4;
constexpr int32_t kActionRevive = 5;
// Kinds 6 to 8 are handed to the HUD unchanged as bar numbers, so this range must match the HUD's
// numbering.
constexpr int32_t kActionFirstPaneBar = 6;
constexpr int32_t kActionLastPaneBar = 8;
// The HUD's progress bars of a hack and a revive.
constexpr int32_t kHackBar = 1;
constexpr int32_t kReviveBar = 5;

// A capture terminal class's hack time in seconds, from its definition ("hack_time"); 0 without one.
uint32_t HackTimeMs(const GameObject& terminal)
{
    std::string text;
    if (terminal.mProperties == nullptr ||
        !terminal.mProperties->GetValueString(InternedName("hack_time"), text))
        return 0;
    // strtof gives 0 for text that doesn't start with a number, which the next line turns into no
    // hack time.
    const float seconds = std::strtof(text.c_str(), nullptr);
    // The definition holds seconds and the action record milliseconds: "15.5" becomes 15500. Zero
    // and negative times give 0, which also keeps a negative float out of the unsigned cast.
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0;
}

} // namespace

// Keeps the bar, the repairing mark and the repaired object in step. The callers that end a repair
// pass false, false and null. The two fields are set even when there is no HUD.
void VorlaneGame::ShowRepairProgress(bool show, bool repairing, GameObject* object)
{
    if (HUD* hud = m_parts.GetHud())
        hud->ShowProgressBar(show, kRepairBar);
    m_repairing = repairing;
    m_repairedObject = object;
}

void VorlaneGame::OnReceive(RepairMessage& message)
{
    HUD* hud = m_parts.GetHud();
    GameObject* target = GameObjectOf(m_useTarget);
    // A report counts only for the object the player is using now. After a change of target, a
    // late report for the old one hides the bar and forgets the repair.
    if (target == nullptr || target->GetGuid() != message.GetGuid()) {
        ShowRepairProgress(false, false, nullptr);
        return;
    }
    if (hud != nullptr)
        hud->SetProgress(kRepairBar, message.GetPercentage());
    // The state is set directly here because ShowRepairProgress would also switch the bar's
    // visibility, while a progress report only moves its value.
    m_repairing = true;
    m_repairedObject = target;
    // A report of 60 moves the bar and stops here. A report of 100 goes on to the closing message,
    // worded as healing for an avatar and as repair for other objects, and then hides the bar.
    if (message.GetPercentage() < kRepairDone)
        return;
    if (hud != nullptr)
        hud->ShowLocalizedMessage(target->IsKindOf(kGameObjectTypeAvatar) ? "@NoHealRequired"
                                                                          : "@NoRepairRequired");
    ShowRepairProgress(false, false, nullptr);
}

void VorlaneGame::OnReceive(AvatarVehicleTimerMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    // The message gives the seconds left, and the avatar keeps the end on the local clock in
    // seconds. A time of 300 arriving at 45700 milliseconds is stored as 345.
    static_cast<Avatar*>(object)->SetItemTimer(
        message.GetVehicle(), message.GetTime() + Timer::Instance()->GetMilliseconds() / 1000);
}

// Finds the object the server names and applies one action to it. Each case checks for itself the
// object kind it needs, because the message can name any object; one that isn't mirrored here is
// ignored.
void VorlaneGame::OnReceive(GenericObjectActionMessage& message)
{
    GameObject* object = FindObject(message.GetObjectGuid());
    if (object == nullptr)
        return;
    const bool avatar = object->IsKindOf(kGameObjectTypeAvatar);
    switch (message.GetActionType()) {
    case kObjectAnchor:
        if (avatar)
            object->Anchor();
        break;
    case kObjectUnanchor:
        if (avatar)
            object->Unanchor();
        break;
    case kObjectNotify:
        // Unlike the anchor actions, this one is raised on objects of every kind, and the object's
        // observers decide what it means.
        object->RaiseEvent(kEventObjectAction);
        break;
    case kObjectGeneratorAttacked:
    case kObjectGeneratorOverload:
        // Only the building the player stands in warns him.
        if (object == m_serviceBuilding && m_parts.GetHud() != nullptr)
            m_parts.GetHud()->ShowMessage(message.GetActionType() == kObjectGeneratorAttacked
                                              ? HUDMessage::GeneratorUnderAttack
                                              : HUDMessage::GeneratorOverload);
        break;
    case kObjectBurst:
        // Both can be null: the object may have no client side, and the avatar actions may be
        // absent.
        if (ClientOf(object) != nullptr && AvatarActions() != nullptr)
            AvatarActions()->PlayBurstEffect(*ClientOf(object));
        break;
    case kObjectPadActivated:
        // The kind is tested as well as the client object, so that only a vehicle creation pad is
        // ever activated.
        if (object->IsKindOf(kGameObjectTypeVehicleCreationPad) && ClientOf(object) != nullptr &&
            AvatarActions() != nullptr)
            AvatarActions()->ActivatePad(*ClientOf(object));
        break;
    case kObjectVehicleReportOn:
        if (object->IsKindOf(kGameObjectTypeVehicle))
            StartVehicleReport(ClientOf(object));
        break;
    case kObjectVehicleReportOff: {
        ClientGameObject* vehicle = ClientOf(object);
        if (!object->IsKindOf(kGameObjectTypeVehicle) || vehicle == nullptr)
            break;
        vehicle->SetSubstateReportTime(-1.0f);
        // The list entry and the deletion observer belong together, so both go only when the
        // vehicle is listed. A second "off" report finds no entry and leaves the observers alone.
        const auto listed = std::find(m_reportedVehicles.begin(), m_reportedVehicles.end(), vehicle);
        if (listed != m_reportedVehicles.end()) {
            m_reportedVehicles.erase(listed);
            StopObserving(object, kEventObjectDeleted);
        }
        break;
    }
    case kObjectSquadPlaces:
        AddSquadPlaces(object);
        break;
    case kObjectSquadHotSpot: {
        ClientZoneDataManager* zones = m_parts.GetZoneData();
        // The waypoint needs an avatar, a squad manager, zone data and a nonzero zone. A position
        // of exactly (0, 0, 0) is turned away too, so no hot spot is searched for around the
        // origin.
        const Vector3d at = object->mPosition;
        if (!avatar || m_squads == nullptr || zones == nullptr || m_zoneId == 0 ||
            (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f))
            break;
        // The waypoint takes the hot spot's x and y with a height of 0. When no spot is found the
        // earlier waypoint stays.
        if (const ClientZoneDataManager::HotSpot* spot = zones->FindNearestHotSpot(m_zoneId, at))
            m_squads->SetLocalWaypoint(kWaypointHotSpot, {spot->x, spot->y, 0.0f}, m_zoneId);
        break;
    }
    case kObjectStealthOn:
    case kObjectStealthOff: {
        if (!avatar)
            break;
        auto* stealthy = static_cast<Avatar*>(object);
        const bool on = message.GetActionType() == kObjectStealthOn;
        // Leaves when the bit already has the wanted state, so a repeated message raises no event.
        // With the bit clear, "on" goes through and "off" stops here.
        if (((stealthy->mAvatarFlags & Avatar::kAvatarAlternateRadarStealth) != 0) == on)
            break;
        // Flipping is enough because the test above has shown that the bit differs from the wanted
        // state. The bit is changed before the event, so observers see the new state.
        stealthy->mAvatarFlags ^= Avatar::kAvatarAlternateRadarStealth;
        object->RaiseEvent(kEventAvatarStanceChanged);
        break;
    }
    default:
        break;
    }
}

// Checks the avatar and the slot first, then passes the action on to the avatar's own implant
// methods. The message's data means something different for each action: an implant for set, a
// count for the slot count, and on or off for enable, activate and probation.
void VorlaneGame::OnReceive(AvatarImplantActionMessage& message)
{
    GameObject* object = FindObject(message.GetAvatarGuid());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto& avatar = static_cast<Avatar&>(*object);
    const int32_t action = message.GetAction();
    // Checked only for the slot actions. With three slots, 0 to 2 pass, while 3 and -1 are logged
    // and dropped.
    const int32_t slot = message.GetSlot();
    // The slot actions touch only the slots the avatar has.
    if (action >= kImplantSet && action <= kImplantActivate &&
        (slot < 0 || static_cast<uint32_t>(slot) >= avatar.GetImplantSlotCount())) {
        LogWrite(LOG_ERROR, "VorlaneGame", "OnReceive(AvatarImplantActionMessage)",
                 "Implant action %s on slot %d of avatar %u, which has %u slots", message.GetActionName(),
                 slot, unsigned(avatar.GetGuid()), avatar.GetImplantSlotCount());
        return;
    }
    switch (action) {
    case kImplantSet:
        avatar.SetImplant(slot, message.GetData());
        break;
    case kImplantRemove:
        avatar.RemoveImplant(slot);
        break;
    case kImplantEnable:
        avatar.SetImplantEnabled(slot, message.GetData() != 0);
        break;
    case kImplantActivate:
        avatar.SetImplantActive(slot, message.GetData() != 0);
        break;
    case kImplantSlotCount:
        // The sign is tested before the cast, since -1 would turn into 4294967295 slots. The
        // avatar can refuse a count as well, and either refusal is logged.
        if (message.GetData() < 0 || !avatar.SetImplantSlotCount(static_cast<uint32_t>(message.GetData())))
            LogWrite(LOG_ERROR, "VorlaneGame", "OnReceive(AvatarImplantActionMessage)",
                     "Avatar %u can't have %d implant slots", unsigned(avatar.GetGuid()), message.GetData());
        break;
    case kImplantProbation:
        avatar.SetImplantProbation(message.GetData() != 0);
        break;
    default:
        break;
    }
}

// Sets the local squad waypoints from three sources: the warpgates and the marked facilities among
// the client objects, and the building path with an end nearest to the given object. All of them
// are placed in the current zone.
void VorlaneGame::AddSquadPlaces(GameObject* object)
{
    if (m_squads == nullptr)
        return;
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    // Each counter is both the limit and the offset into its waypoint range, and rises only when a
    // waypoint is set.
    int32_t warpgates = 0;
    int32_t facilities = 0;
    for (ClientGameObject* client : objects) {
        GameObject* place = GameObjectOf(client);
        if (place == nullptr)
            continue;
        // The first three warpgates in list order get waypoints 8, 9 and 10. A further one falls
        // to the facility test and counts there only if it is also a building with the status bit.
        if (place->IsKindOf(kGameObjectTypeWarpgate) && warpgates < kWaypointWarpgates)
            m_squads->SetLocalWaypoint(kWaypointFirstWarpgate + warpgates++, place->mPosition, m_zoneId);
        else if (place->IsKindOf(kGameObjectTypeBuilding) && facilities < kWaypointFacilities &&
                 (static_cast<Building*>(place)->GetStatusBits() & kPointedFacility) != 0)
            m_squads->SetLocalWaypoint(kWaypointFirstFacility + facilities++, place->mPosition, m_zoneId);
    }
    // The building path whose end is nearest to the object.
    const BuildingPathManager& paths = BuildingPathManager::Instance();
    float firstDistance = 0.0f;
    float lastDistance = 0.0f;
    // The paths are searched twice, once by their first points and once by their last points, so
    // the two results can be different paths. A negative index means that nothing was found, and
    // its distance must not be used.
    const int32_t first = paths.FindNearestPath(true, object->mPosition, firstDistance, -1);
    const int32_t last = paths.FindNearestPath(false, object->mPosition, lastDistance, -1);
    Vector3d point;
    bool found = false;
    // The nearer end wins and a tie goes to the first point. With distances of 40 and 25 the last
    // point is taken; if only one search succeeded, its result is used whatever the other distance
    // holds.
    if (first >= 0 && (last < 0 || firstDistance <= lastDistance))
        found = paths.GetFirstPoint(first, point);
    else if (last >= 0)
        found = paths.GetLastPoint(last, point);
    // Without a path the waypoint from an earlier call stays in place.
    if (found)
        m_squads->SetLocalWaypoint(kWaypointBuildingPath, point, m_zoneId);
}

// Gives null without a player. A result that isn't null therefore also proves that m_player is
// set, which the progress handler relies on.
AvatarActionRecord* VorlaneGame::PlayerActionRecord()
{
    return m_player != nullptr ? m_player->GetActionRecord() : nullptr;
}

// Delivers the result in three steps: to the controlled object as an event, to the game's parts,
// and then to the player's action record, which picks the message or effect and is closed. The
// first two happen even when no action is recorded.
void VorlaneGame::OnActionResultMsg(bool success, uint32_t errorCode)
{
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled != nullptr)
        controlled->PostEvent(kEventActionResult, success ? 1 : 0, 0);
    // Told before the early return below, so the parts learn the result even when nothing is under
    // control.
    m_parts.OnActionResult(success, static_cast<int32_t>(errorCode));
    if (controlled == nullptr)
        return;
    if (!controlled->IsKindOf(kGameObjectTypeAvatar)) {
        if (success)
            LogWrite(LOG_DEBUG, "VorlaneGame", "OnActionResultMsg(bool)",
                     "mCurrent wasn't an avatar, so ActionResult does nothing but GOE_RELEASE, here.");
        return;
    }
    AvatarActionRecord* record = PlayerActionRecord();
    // Without a running action there is nothing to explain or close, so the result ends here
    // without a HUD message.
    if (record == nullptr || !record->active)
        return;
    GameObject* target = record->target;
    // True only for a target that isn't null, which is why the branches below can use the target
    // after testing this alone.
    const bool captureTerminal = target != nullptr && target->IsKindOf(kGameObjectTypeCaptureTerminal);
    if (success) {
        // Only a hack of a terminal with a placed mesh state has an effect to end, the one the
        // progress handler started.
        if (record->kind == kActionHack && captureTerminal && Placed(ClientOf(target)) != nullptr &&
            AvatarActions() != nullptr)
            AvatarActions()->OnActionEnd(*Placed(ClientOf(target)));
    } else if (HUD* hud = m_parts.GetHud()) {
        GameObject* building = captureTerminal ? target->mParent : nullptr;
        if (record->kind == kActionHack && building != nullptr &&
            building->IsKindOf(kGameObjectTypeBuilding)) {
            // The meaning of the error code depends on who owns the building: 0 at the player's
            // own facility reports missing power, 1 at another empire's reports an invalid use.
            // Other pairs show nothing.
            const bool own = building->mEmpire == controlled->mEmpire;
            if (own && errorCode == 0)
                hud->ShowMessage(HUDMessage::FacilityUnpowered);
            else if (!own && errorCode == 1)
                hud->ShowMessage(HUDMessage::CaptureTerminalInvalidUse);
        } else if (record->kind == kActionRepair && errorCode == 0) {
            // The wording follows the object in use now, not the record's target: an avatar is
            // healed, and everything else is repaired.
            GameObject* useTarget = GameObjectOf(m_useTarget);
            hud->ShowLocalizedMessage(useTarget != nullptr && useTarget->IsKindOf(kGameObjectTypeAvatar)
                                          ? "@NoHealRequired"
                                          : "@NoRepairRequired");
        }
    }
    // Success and failure both close the action. The active mark is dropped explicitly, so that
    // the next progress message is not taken for this action.
    record->Clear();
    record->active = false;
}

// Works in two modes. While an action is recorded, the message can only refine that action, and
// its kind must match. Otherwise it can start a revive or move one of the character pane's bars.
void VorlaneGame::OnReceive(ActionProgressMessage& message)
{
    GameObject* avatar = GetPlayerObject();
    AvatarActionRecord* record = PlayerActionRecord();
    if (avatar == nullptr || record == nullptr)
        return;
    HUD* hud = m_parts.GetHud();
    const int32_t kind = message.GetActionType();
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    if (record->active) {
        GameObject* target = record->target;
        if (target == nullptr)
            return;
        if (record->kind == kActionHack && kind == kActionHack &&
            target->IsKindOf(kGameObjectTypeCaptureTerminal)) {
            // The hack's time window starts again at each report: at 10000 milliseconds with a
            // hack time of 15 seconds it ends at 25000. Without a hack time it ends where it
            // starts.
            record->startMs = now;
            record->endMs = now + HackTimeMs(*target);
            if (hud != nullptr)
                hud->SetProgress(kHackBar, message.GetValue());
            if (Placed(ClientOf(target)) != nullptr && AvatarActions() != nullptr)
                AvatarActions()->OnActionStart(*Placed(ClientOf(target)));
        } else if (record->kind == kActionRepair && kind == kActionRepair &&
                   target->IsKindOf(kGameObjectTypeGeneratorBase)) {
            if (hud != nullptr)
                hud->SetProgressText("@RepairProgress");
        }
        // Reached for every kind while an action runs, so a revive or a pane bar report is ignored
        // until the record is closed.
        return;
    }
    if (kind == kActionRevive) {
        // A revive needs an applicator in the player's hand, since its class supplies the
        // duration.
        GameObject* held = m_player->GetHeldObject();
        if (held == nullptr || !held->IsKindOf(kGameObjectTypeApplicator))
            return;
        const ApplicatorProperties* applicator =
            held->mManager != nullptr
                ? held->mManager->GetApplicatorProperties(InternedName(held->GetClassName()))
                : nullptr;
        // The revive time is added to the millisecond clock as it stands, unlike the hack time,
        // which is converted from seconds. Without a definition it is 0 and the window closes at
        // once.
        const uint32_t reviveMs = applicator != nullptr ? static_cast<uint32_t>(applicator->revive_time) : 0;
        SetUseProgress(static_cast<int32_t>(now), static_cast<int32_t>(now + reviveMs));
        if (hud != nullptr) {
            hud->SetProgressText("@ReviveProgress");
            hud->ShowProgressBar(true, kReviveBar);
            // Put back to 0 so that the bar doesn't start with the value of an earlier revive.
            hud->SetProgress(kReviveBar, 0);
        }
    } else if (kind >= kActionFirstPaneBar && kind <= kActionLastPaneBar && hud != nullptr) {
        hud->SetProgress(kind, message.GetValue());
    }
}

// Handles two kinds of refusal. A missing certification puts the item back in its holster and
// tells the player; a cancelled revive takes down what the progress handler set up. Other kinds
// change nothing.
void VorlaneGame::OnReceive(ActionCancelMessage& message)
{
    if (GetPlayerObject() == nullptr)
        return;
    HUD* hud = m_parts.GetHud();
    if (message.GetActionType() == kActionNoCertification) {
        // The item's slot index names the holster. If the item is no longer known the holster step
        // is skipped, but the notice is still shown.
        if (GameObject* item = FindObject(message.GetTargetGuid()))
            m_player->UseHolster(static_cast<int32_t>(item->mSlotIndex));
        if (hud != nullptr)
            hud->ShowMessage(HUDMessage::NoCertification);
    } else if (message.GetActionType() == kActionRevive) {
        if (hud != nullptr)
            hud->ShowProgressBar(false, kReviveBar);
        // Ends the time window that SetUseProgress opened when the revive began; hiding the bar
        // alone would leave it running.
        ClearUseProgress();
    }
}

void VorlaneGame::OnReceive(ActionCancelAcknowledgeMessage& /*message*/)
{
    if (GetPlayerObject() == nullptr)
        return;
    // The server may already have started the next action: a running record stays.
    AvatarActionRecord* record = PlayerActionRecord();
    if (record != nullptr && !record->active)
        record->Clear();
}

// Plays the sounds of an avatar handling an item. Both objects must be known and of the right
// kind. A pickup adds the avatar's own pickup sound to the handling sound from the item's
// definition.
void VorlaneGame::OnReceive(GenericObjectAction2Message& message)
{
    GameObject* avatar = FindObject(message.GetObjectGuid());
    GameObject* item = FindObject(message.GetSecondObjectGuid());
    if (avatar == nullptr || item == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar) ||
        !item->IsKindOf(kGameObjectTypeInventoryObject))
        return;
    if (message.GetActionType() == GenericObjectAction2Message::kAvatarPickUpObject) {
        if (ClientGameObject* client = ClientOf(avatar))
            client->PlayPickupSound(item);
    }
    // The item's handling sound: its crouching variant while the avatar crouches.
    constexpr float kHandlingRange = 20.0f;
    std::string sound;
    const bool crouching = static_cast<Avatar*>(avatar)->IsCrouching();
    const ObjectProperties* properties = item->mProperties;
    // The crouched entry is tried only while crouching, and when the item has none the ordinary
    // entry is used. An item with neither stays silent.
    const bool found =
        properties != nullptr &&
        ((crouching && properties->GetValueString(InternedName("handling_sound_crouched"), sound)) ||
         properties->GetValueString(InternedName("handling_sound"), sound));
    if (!found || sound.empty())
        return;
    // A dropped item sounds where it lies; for other actions the sound comes from the avatar.
    const bool atItem = message.GetActionType() == GenericObjectAction2Message::kAvatarDropObject;
    m_parts.PlaySound3D(sound.c_str(), atItem ? item->mPosition : avatar->mPosition, kHandlingRange, 1.0f);
}

// Routes the server's general notices to the music, the HUD or the squad manager. Each of these
// can be absent, and its notice is then dropped.
void VorlaneGame::OnReceive(GenericActionMessage& message)
{
    MusicManager* music = m_parts.GetMusic();
    HUD* hud = m_parts.GetHud();
    switch (message.GetActionType()) {
    case GenericActionMessage::kEnterCombat:
        if (music != nullptr)
            music->StartCombat();
        break;
    case GenericActionMessage::kLeaveCombat:
        if (music != nullptr)
            music->EndCombat();
        break;
    case GenericActionMessage::kLeaveWarning:
        if (music != nullptr)
            music->SetSoiWarning();
        break;
    case GenericActionMessage::kMosquitoScanActive:
    case GenericActionMessage::kMosquitoScanInactive:
        // Both scan notices arrive here, and the comparison turns the pair into on or off.
        if (hud != nullptr)
            hud->SetMosquitoDetected(message.GetActionType() == GenericActionMessage::kMosquitoScanActive);
        break;
    case GenericActionMessage::kMissileLock: {
        if (hud != nullptr)
            hud->ShowLocalizedMessage("@MissileIsLockedOnYou");
        GameObject* player = GetPlayerObject();
        constexpr float kLockSoundRange = 5.0f;
        constexpr float kLockSoundVolume = 0.5f;
        // The sound is placed at the player's own position. Without a player object only the HUD
        // warning is given.
        if (player != nullptr)
            m_parts.PlaySound3D("is_targeting.wav", player->mPosition, kLockSoundRange, kLockSoundVolume);
        break;
    }
    case GenericActionMessage::kVoiceHostAccept:
        if (m_squads != nullptr)
            m_squads->ReconnectVoice();
        break;
    case GenericActionMessage::kVoiceHostReject:
        if (m_squads != nullptr)
            m_squads->StopVoiceServer();
        break;
    default:
        break;
    }
}

void VorlaneGame::OnReceive(MedicalTerminalUseMessage& message)
{
    GameObject* terminal = FindObject(message.GetTerminalGuid());
    // The kind test has to come before the cast, because the message can name any object.
    if (terminal != nullptr && terminal->IsKindOf(kGameObjectTypeMedicalTerminal))
        static_cast<MedicalTerminal*>(terminal)->SetActive(message.GetActive() ? 1 : 0);
}

void VorlaneGame::OnReceive(AvatarDeadStateMessage& message)
{
    const int32_t state = message.GetState();
    const MessageVector& at = message.GetPosition();
    // Coming back to life restores full opacity on the controlled object, in case dying had faded
    // it.
    if (state == AvatarDeadStateMessage::kAlive && m_current != nullptr)
        m_current->SetOpacity(255, 0, 0, 0, true);
    // Recorded first: the screens the state opens or closes ask whether the player is dead.
    m_deadState = state;
    // Kept beside the exact state as a plain dead-or-alive answer; each state other than alive
    // counts as dead.
    m_deadStateFlag = state != AvatarDeadStateMessage::kAlive;
    m_deadScreensDirty = true;
    m_parts.ShowDeadState(state, message.GetTimerTotal(), message.GetTimerRemaining(), {at.x, at.y, at.z});
}

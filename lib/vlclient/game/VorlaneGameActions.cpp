// The game controller's player actions: the requests the player's input, the quick slots, the implant
// switches and the map's choices make.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/HackRules.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InteractionCodes.h"
#include "game_objects/model/Weapon.h"
#include "messages/SocialCommandMessages.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/ClientAvatarActions.h"
#include "vlclient/game/MissionPermissions.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/NamePlateRenderer.h"
#include "vlclient/objects/ClientGameObject.h"

#include <string>

namespace {

// The commands a use posts to its user: loot a corpse, use an object.
constexpr int32_t kCommandLoot = 4;
constexpr int32_t kCommandUse = 2;

// Quick-slot record kinds.
constexpr int32_t kQuickSlotItem = 0;
constexpr int32_t kQuickSlotChat = 1;
constexpr int32_t kQuickSlotImplant = 2;

// The use key's action and the name display's.
constexpr int32_t kActionUseItem = 27;
constexpr int32_t kActionCycleNames = 77;
// The camera manager's mode while the player waits for a respawn, and the event the controlled object
// then receives.
constexpr int32_t kCameraRespawnWait = 3;
// An avatar's client flag under which it uses no object.
constexpr uint32_t kClientNoObjectUse = 0x200000;
// A fired applicator or bank is a use on oneself in this fire mode.
constexpr uint32_t kSelfUseFireMode = 1;
// The implant type whose active implant amplifies the footsteps of other empires' avatars.
constexpr int32_t kImplantAudioAmplifier = 2;
// The effect value of an implant that holds its range.
constexpr int32_t kAmplifierRangeIndex = 1;
// How long the HUD shows a refused revive, in seconds.
constexpr float kRefusalSeconds = 2.0f;

// Builds the name on the first call and hands out the same object after that, so nothing is
// interned during static initialisation and the text is interned once.
const InternedName& AdvancedMedical()
{
    static const InternedName name("advanced_medical");
    return name;
}

// Whether the slot is one of the avatar's implant slots; a slot beyond them is logged.
bool IsImplantSlotOf(const Avatar& avatar, int32_t slot, const char* source)
{
    // Slots count from zero: with three slots, 0 to 2 pass, while 3 and -1 are logged and refused.
    // The sign is tested first so that the cast to unsigned only ever sees a non-negative number.
    if (slot >= 0 && static_cast<uint32_t>(slot) < avatar.GetImplantSlotCount())
        return true;
    LogWrite(LOG_ERROR, "VorlaneGame", source, "Implant slot %d is not one of the avatar's %u slots", slot,
             avatar.GetImplantSlotCount());
    return false;
}

} // namespace

// Asks for a transfer from the current warpgate to the named one in another zone. The result is
// false only when there is no current warpgate; true does not prove that a message went out, since
// without a connection nothing is sent.
bool VorlaneGame::RequestWarpgateTransfer(int32_t destinationId, const std::string& destinationName)
{
    if (m_currentWarpgate == nullptr)
        return false;
    WarpgateRequestMessage message;
    message.SetWarpgateGuid(m_currentWarpgate->GetGuid());
    message.SetRemoteZoneId(destinationId);
    message.SetRemoteWarpgateName(destinationName);
    if (VlComm* comm = m_parts.GetComm())
        comm->Send(message, true);
    return true;
}

// Carries out one quick slot according to the kind of its record: use a carried item, switch an
// implant or submit a chat line. The meaning of text1 depends on that kind: a class name, an
// implant name or the line itself.
void VorlaneGame::UseQuickSlot(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr)
        return;
    const Avatar::Shortcut* record = avatar->GetShortcut(slot);
    // A slot without a record of its own falls back to the avatar's special shortcut, so record is
    // never null from here on.
    if (record == nullptr)
        record = &avatar->GetSpecialShortcut();
    switch (record->kind) {
    case kQuickSlotItem:
        // The first child whose class name equals the record's text is used and the search ends
        // there, so one press uses one item even when several of the same class are carried.
        for (GameObject* item : avatar->mChildren) {
            if (item == nullptr || record->text1 != item->GetClassName())
                continue;
            // A medical kit is kept while the avatar is at full health.
            if (item->IsKindOf(kGameObjectTypeMedkit) && avatar->mHealth >= avatar->mMaxHealth)
                return;
            // The avatar's guid is passed both as user and as target, which makes this a use on
            // oneself; the class code is therefore the avatar's too.
            if (VlComm* comm = m_parts.GetComm())
                comm->SendUseItem(avatar->GetGuid(), item->GetGuid(), avatar->GetGuid(),
                                  avatar->mProperties->class_code, -1, false, nullptr, nullptr, nullptr);
            return;
        }
        return;
    case kQuickSlotImplant: {
        // The record names an implant type, not a slot, so the slots are searched for that type.
        // The shortcut keeps working whichever slot the implant sits in.
        const int32_t type = GetImplantTypeByName(InternedName(record->text1.c_str()));
        const ImplantSlots* implants = avatar->GetImplants();
        if (type == kNoImplant || implants == nullptr)
            return;
        for (int32_t implant = 0; implant < ImplantSlots::kSlotCount; ++implant) {
            if (implants->GetImplantType(implant) != type)
                continue;
            // The same shortcut switches both ways, depending on the present state. Both calls
            // make their own checks and may refuse, and their results are ignored here.
            if (implants->IsSlotActive(implant))
                DeactivateImplant(implant);
            else
                ActivateImplant(implant);
            return;
        }
        return;
    }
    case kQuickSlotChat:
        m_parts.SubmitChatLine(record->text1);
        return;
    default:
        return;
    }
}

// Checks whether the implant may be activated and, if so, sends the request. Nothing is switched
// here, so a true result means that the checks passed, not that the implant is active.
bool VorlaneGame::ActivateImplant(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr || !IsImplantSlotOf(*avatar, slot, "ActivateImplant"))
        return false;
    std::string reason;
    if (!avatar->CanActivateImplant(slot, &reason)) {
        if (!reason.empty()) {
            // The reason is a key for the string map. Without a map the key itself becomes the
            // text, so the trace still shows why the activation was refused.
            const UIString text = m_parts.GetStringMap() != nullptr
                                      ? m_parts.GetStringMap()->LookupString(reason)
                                      : UIString(reason.begin(), reason.end());
            Trace("%s\n", std::string(text.begin(), text.end()).c_str());
        }
        return false;
    }
    if (VlComm* comm = m_parts.GetComm())
        comm->SendAvatarImplantAction(slot);
    return true;
}

// The counterpart of ActivateImplant, with its checks made here rather than by the avatar. During
// implant probation it refuses before the slot is looked at, so a bad slot is not logged then.
bool VorlaneGame::DeactivateImplant(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr || (avatar->mAvatarFlags & Avatar::kAvatarImplantProbation) != 0 ||
        !IsImplantSlotOf(*avatar, slot, "DeactivateImplant"))
        return false;
    // Only an enabled, currently active implant that is not automatic can be switched off by the
    // player; in any other state no request is sent.
    const ImplantSlots* implants = avatar->GetImplants();
    if (implants == nullptr || !implants->IsSlotEnabled(slot) || implants->IsAutomatic(slot) ||
        !implants->IsSlotActive(slot))
        return false;
    if (VlComm* comm = m_parts.GetComm())
        comm->SendAvatarImplantActionById(slot);
    return true;
}

// Applies a use by any avatar, given as guids, and picks the effect from the kind of target. The
// user and target must both be found and the user must be an avatar; the item may be missing, as
// when an object is used with bare hands and the guid is 0.
void VorlaneGame::OnUseItem(uint16_t userGuid, uint16_t usedItemGuid, uint16_t targetGuid)
{
    GameObject* user = FindObject(userGuid);
    GameObject* target = FindObject(targetGuid);
    if (user == nullptr || target == nullptr || !user->IsKindOf(kGameObjectTypeAvatar))
        return;
    GameObject* item = FindObject(usedItemGuid);
    // The null test matters: without it, a user lacking a client object would equal a null
    // m_current and pass for the player. The comparison is with the controlled object, so it is
    // also false while the player controls something other than this avatar.
    const bool byPlayer = ClientOf(user) != nullptr && ClientOf(user) == m_current;
    HUD* hud = m_parts.GetHud();
    if (target->IsKindOf(kGameObjectTypeAvatar)) {
        if (target == user) {
            user->RaiseEvent(RelatedObjectEvent(user, kEventObjectNotice, item));
            return;
        }
        // Only the player's looting of a corpse opens or closes anything.
        if (!target->IsDestroyed() || !byPlayer)
            return;
        // A second use of a corpse works as a toggle: with a pane already open, the panes are
        // closed and no loot command is posted.
        if (hud != nullptr && hud->HasOpenPane()) {
            hud->ClosePane(target, false);
            hud->CloseAllPanes();
            return;
        }
        user->PostEvent(kCommandLoot, targetGuid, 0);
        if (hud != nullptr)
            hud->OpenContainerWithInventory(user, target);
        return;
    }
    // These kinds only open a window for the player; another avatar's use of them has no effect
    // here, and no use command is posted.
    if (target->IsKindOf(kGameObjectTypeVehicle) || target->IsKindOf(kGameObjectTypeLockerContainer)) {
        if (byPlayer && hud != nullptr)
            hud->OpenContainerWithInventory(user, target);
        return;
    }
    if (target->IsKindOf(kGameObjectTypeTerminal)) {
        if (byPlayer && hud != nullptr)
            hud->OpenTerminal(user, target);
        return;
    }
    if (target->IsKindOf(kGameObjectTypeTradeContainer))
        return;
    // Whatever target is left gets the plain use command, posted to the user whether or not that
    // is the player.
    user->PostEvent(kCommandUse, targetGuid, 0);
}

// Closes the pane of an object when the player's controlled avatar stops using it; the end of
// somebody else's use leaves the HUD alone.
void VorlaneGame::OnUnuseItem(uint16_t userGuid, uint16_t itemGuid)
{
    GameObject* user = FindObject(userGuid);
    GameObject* item = FindObject(itemGuid);
    HUD* hud = m_parts.GetHud();
    if (user != nullptr && item != nullptr && hud != nullptr && ClientOf(user) != nullptr &&
        ClientOf(user) == m_current)
        hud->ClosePane(item, false);
}

// Takes the use key, the name display key and the squad tell keys for itself and passes every
// other action to the controlled object, if there is one.
void VorlaneGame::HandleActionKey(int32_t action)
{
    if (action == kActionUseItem) {
        UseAction();
        return;
    }
    if (action == kActionCycleNames) {
        if (NamePlateRenderer* plates = NamePlateRenderer::Get()) {
            plates->CycleMode();
            // The new mode is written back to the options after cycling, so the stored setting
            // agrees with what the renderer shows.
            m_parts.SetNameDisplayOption(plates->GetMode());
        }
        return;
    }
    if (action >= HUDSquadList::kFirstTellAction && action <= HUDSquadList::kLastTellAction) {
        HUD* hud = m_parts.GetHud();
        if (hud != nullptr && hud->GetSquadList() != nullptr)
            hud->GetSquadList()->TellMember(action);
        return;
    }
    if (m_current != nullptr)
        m_current->OnActionPressed(action);
}

// Turns the use key into an action chosen by the current interaction prompt. The early returns
// matter: they leave the mission's awaited use pending, while a case that ends with break goes on
// to the check at the bottom, which may clear it.
void VorlaneGame::UseAction()
{
    // Null means no mission restrictions: online play, or offline play with the script filter
    // bypassed.
    MissionPermissions* mission =
        m_offline && !IsScriptFilterBypassed() ? m_parts.GetMissionPermissions() : nullptr;
    // Each flag starts true when the mission expects nothing of that sort. If it expects prompt 0
    // and a type of 5, promptDone is true at once, while typeDone stays false until permits meets
    // a target of kind 5.
    bool promptDone = true;
    bool typeDone = true;
    if (mission != nullptr) {
        promptDone = mission->GetExpectedPrompt() == 0;
        typeDone = mission->GetExpectedType() == 0;
        if (!mission->IsPermitted("DAT", m_interactionPrompt))
            return;
    }
    // Offline the mission decides which objects the key may be used on, and whether this is the awaited one.
    const auto permits = [&](ClientGameObject* client) {
        if (mission == nullptr)
            return true;
        GameObject* target = GameObjectOf(client);
        if (target == nullptr || !mission->IsPermitted("GOT", target->mTypeCode))
            return false;
        // Besides answering, permits records the match in typeDone. Cases that do not call it
        // cannot satisfy an expected type.
        const int32_t expected = mission->GetExpectedType();
        if (expected != 0 && target->IsKindOf(static_cast<GameObjectTypeId>(expected)))
            typeDone = true;
        return true;
    };

    GameObject* avatar = GetPlayerObject();
    GameObject* controlled = GameObjectOf(m_current);
    if (avatar != nullptr && m_player != nullptr)
        m_player->SetSeatSearchPoint(avatar->mPosition);
    ClientGameObject* held = m_player != nullptr ? ClientOf(m_player->GetHeldObject()) : nullptr;
    // A hacking tool starts its hack by its own fire.
    GameObject* heldObject = GameObjectOf(held);
    if (m_useTarget != nullptr && avatar != nullptr && heldObject != nullptr &&
        heldObject->IsKindOf(kGameObjectTypeRek) &&
        ::GetHackAction(controlled, GameObjectOf(m_useTarget)) >= -1)
        return;
    // Comes after the hacking tool's return, so a press left to the tool's own fire does not count
    // as the awaited prompt.
    if (mission != nullptr && mission->GetExpectedPrompt() != 0 &&
        mission->GetExpectedPrompt() == m_interactionPrompt)
        promptDone = true;

    switch (m_interactionPrompt) {
    case kInteractionVehicleTerminal:
    case kInteractionSpawnTerminal:
    case kInteractionLocker:
    case kInteractionCertificationTerminal:
    case kInteractionOrderTerminal:
    case kInteractionPickUp:
        if (!permits(m_useTarget))
            return;
        UseHeldItemOn(m_useTarget, held, false);
        break;
    case kInteractionRespawnTube:
        // Offline the spawn choice is opened locally over the map, which is shown first if it is
        // not already up. Online the tube is used through a message with item 0, and the player
        // then waits.
        if (m_offline) {
            if (!m_parts.IsMapViewShown())
                m_parts.ToggleMapView(true);
            if (avatar != nullptr)
                m_parts.OpenSpawnSelection(avatar->mPosition, avatar->mEmpire);
        } else if (avatar != nullptr && m_respawnTube != nullptr) {
            if (VlComm* comm = m_parts.GetComm())
                comm->SendUseItem(avatar->GetGuid(), 0, m_respawnTube->GetGuid(),
                                  m_respawnTube->mProperties->class_code, -1, false, nullptr, nullptr,
                                  nullptr);
            m_waitingRespawn = true;
            m_parts.SetCameraMode(kCameraRespawnWait);
            if (controlled != nullptr)
                controlled->RaiseEvent38(0);
        }
        break;
    case kInteractionAvatar: {
        GameObject* target = GameObjectOf(m_useTarget);
        if (target == nullptr || controlled == nullptr)
            break;
        const bool released = target->IsKindOf(kGameObjectTypeAvatar) &&
                              (static_cast<Avatar*>(target)->mAvatarFlags & Avatar::kAvatarReleased) != 0;
        // A dead target must be a released avatar, whatever its empire; a living one must share
        // the controlled object's empire. A released enemy corpse thus passes, while a living
        // enemy or an unreleased friendly corpse does not.
        if (target->IsDestroyed() ? released : target->mEmpire == controlled->mEmpire)
            UseHeldItemOn(m_useTarget, held, false);
        break;
    }
    case kInteractionTrunk:
        if (!permits(m_interactionTarget))
            return;
        UseTargetObject(m_interactionTarget);
        break;
    case kInteractionMount: {
        if (!permits(m_interactionTarget))
            return;
        GameObject* target = GameObjectOf(m_interactionTarget);
        const bool zone =
            m_targetSeatZone != nullptr || m_targetEquipmentZone != nullptr || m_targetCargoZone != nullptr;
        // A mount needs a seat, equipment or cargo zone under the prompt and a target that still
        // exists and is not destroyed.
        if (!zone || target == nullptr || target->IsDestroyed())
            break;
        // The cargo zone is tested first because the action then belongs to the vehicle carrying
        // the controlled object, not to the player. Without such a parent the press does nothing.
        if (m_targetCargoZone != nullptr) {
            // A vehicle loads itself onto the carrier.
            ClientGameObject* vehicle = m_current != nullptr ? m_current->GetParent() : nullptr;
            if (vehicle != nullptr)
                vehicle->OnActionPressed(kActionUseItem);
        } else {
            UseTargetObject(m_interactionTarget);
        }
        break;
    }
    // With no prompt that handles the key, it goes to the player's own object, but only while the
    // controlled object has a vehicle as its parent.
    default: {
        ClientGameObject* parent = m_current != nullptr ? m_current->GetParent() : nullptr;
        if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle) && m_player != nullptr)
            m_player->OnActionPressed(kActionUseItem);
        break;
    }
    }
    // Both conditions must hold: a matching prompt on the wrong type of object leaves the mission
    // waiting.
    if (mission != nullptr && promptDone && typeDone)
        mission->ClearAwaitedUse();
}

// Uses an object through the player's avatar when their empires match or when the avatar's empire
// has hacked it. An object of empire 2 hacked by empire 1 is therefore usable by an avatar of
// empire 1.
void VorlaneGame::UseTargetObject(ClientGameObject* target)
{
    GameObject* avatar = GetPlayerObject();
    GameObject* object = GameObjectOf(target);
    if (avatar == nullptr || object == nullptr || m_player == nullptr ||
        (m_player->GetClientFlags() & kClientNoObjectUse) != 0)
        return;
    if (object->mEmpire == avatar->mEmpire || object->GetHackingEmpire() == avatar->mEmpire)
        m_player->UseObject(object);
}

// Uses the held item on a target, or on the player when target is null. The fired flag tells a
// weapon's fire from the use key: it turns on the medical checks and is passed on to
// UseItemOnObject.
void VorlaneGame::UseHeldItemOn(ClientGameObject* target, ClientGameObject* held, bool fired)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr || m_player == nullptr)
        return;
    GameObject* item = GameObjectOf(held);
    GameObject* holding = m_player->GetHeldObject();
    const auto* weapon = holding != nullptr && holding->IsKindOf(kGameObjectTypeWeapon)
                             ? static_cast<Weapon*>(holding)
                             : nullptr;
    if (target != nullptr) {
        GameObject* targetObject = GameObjectOf(target);
        const bool medical = item != nullptr && (item->IsKindOf(kGameObjectTypeApplicator) ||
                                                 item->IsKindOf(kGameObjectTypeBank) ||
                                                 item->IsKindOf(kGameObjectTypeBoomerTrigger));
        // The refusals below apply only to a fired medical item or trigger that is not in fire
        // mode 1. The use key and that mode go straight to the call at the end.
        if (fired && medical && targetObject != nullptr &&
            (weapon == nullptr || weapon->GetFireMode() != 1)) {
            HUD* hud = m_parts.GetHud();
            // A target without health needs the advanced medical certification; the HUD, if
            // present, says so and the item is not used.
            if (targetObject->mHealth <= 0.0f && !avatar->HasCertification(AdvancedMedical())) {
                if (hud != nullptr)
                    hud->ShowTimedMessage(hud->Localize("@NoCertification"), kRefusalSeconds, 0);
                return;
            }
            if (targetObject->IsDestroyed() && item->IsKindOf(kGameObjectTypeApplicator)) {
                // A weapon without an ammunition limit counts -1 rounds, which passes as the largest count.
                const ApplicatorProperties* properties =
                    item->mManager != nullptr
                        ? item->mManager->GetApplicatorProperties(InternedName(item->GetClassName()))
                        : nullptr;
                const auto required =
                    static_cast<uint32_t>(properties != nullptr ? properties->revive_ammo_required : 0);
                // The count is compared as unsigned. With 4 rounds required, 3 are refused and 4
                // pass, while -1 becomes 4294967295 and passes too. Missing properties require 0
                // rounds and never refuse.
                const auto rounds = static_cast<uint32_t>(static_cast<Weapon*>(item)->GetAmmoCount(-1));
                if (required > rounds) {
                    if (hud != nullptr)
                        hud->ShowLocalizedMessage("@NotEnoughAmmoToRevive");
                    return;
                }
            }
        }
        m_player->UseItemOnObject(GameObjectOf(target), item, fired ? 1 : 0);
        return;
    }
    // Without a target the held object has to be a weapon, because its fire mode decides whether
    // this is a use on oneself.
    if (item == nullptr || weapon == nullptr)
        return;
    bool use = false;
    if (item->IsKindOf(kGameObjectTypeApplicator) || item->IsKindOf(kGameObjectTypeBank) ||
        item->IsKindOf(kGameObjectTypeUplinkDevice))
        use = weapon->GetFireMode() == kSelfUseFireMode;
    else if (item->IsKindOf(kGameObjectTypeBoomerTrigger))
        use = true;
    if (use)
        m_player->UseItemOnObject(avatar, holding, fired ? 1 : 0);
}

// Plays a step of the given object, amplified when the player's active implant can pick it up.
// Steps of the player's own empire, including the player's own, are never amplified.
void VorlaneGame::PlayFootstep(ClientGameObject* stepping, int32_t firstKind)
{
    GameObject* walker = GameObjectOf(stepping);
    if (stepping == nullptr || walker == nullptr)
        return;
    bool amplified = false;
    GameObject* player = GetPlayerObject();
    if (player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) && walker->mEmpire != player->mEmpire) {
        const auto* listener = static_cast<const Avatar*>(player);
        int32_t slot = -1;
        const ImplantSlots* implants = listener->GetImplants();
        // FindActiveImplant supplies the slot that the range is read from, so it has to succeed
        // before GetEffectData is called.
        if (listener->FindActiveImplant(kImplantAudioAmplifier, slot) && implants != nullptr) {
            const float range = implants->GetEffectData(slot, kAmplifierRangeIndex);
            const Vector3d d = walker->mPosition - player->mPosition;
            // Squared lengths are compared, which saves a square root. With a range of 20, an
            // offset of 12, 16, 0 gives 144 + 256 = 400, equal to 20 squared, so the step is still
            // amplified.
            amplified = d.x * d.x + d.y * d.y + d.z * d.z <= range * range;
        }
    }
    stepping->OnFootstep(amplified ? 1 : 0, firstKind);
}

// Passes the chosen spawn option on unchanged and unchecked; without a connection the request is
// dropped and the caller is not told.
void VorlaneGame::RequestSpawn(int32_t option)
{
    if (VlComm* comm = m_parts.GetComm())
        comm->SendSpawnRequest(option);
}

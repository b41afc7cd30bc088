// The game controller's interaction prompts: the prompt code of the object in front of the player, the hack
// check of a held hacking tool, and the HUD texts of each code.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/HackRules.h"
#include "game_objects/model/InteractionCodes.h"
#include "game_objects/model/Vehicle.h"
#include "messages/ChatMessages.h"
#include "vlclient/game/ClientAvatarActions.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/ZoneDataRecords.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/objects/ClientGameObject.h"

#include <string>
#include <vector>

namespace {

// The hack answer of a hacker without the certifications.
constexpr int32_t kHackNotCertified = -3;
// The chat channel of the hack check's notice.
constexpr int32_t kChannelHackNotice = 76;

// The plain prompts of the codes that name no object.
bool PlainPrompt(int32_t code, HUDMessage& message)
{
    // The message is written only on a true return. For any other code it stays as the caller left
    // it, so it may be shown only after true.
    switch (code) {
    case kInteractionVehicleTerminal:
        message = HUDMessage::VehiclePurchaseTerminalUseInfo;
        return true;
    case kInteractionSpawnTerminal:
        message = HUDMessage::SpawnTubeUseInfo;
        return true;
    case kInteractionLocker:
        message = HUDMessage::LockerInfo;
        return true;
    case kInteractionCertificationTerminal:
        message = HUDMessage::CertificationTerminalUseInfo;
        return true;
    case kInteractionOrderTerminal:
        message = HUDMessage::PurchaseTerminalUseInfo;
        return true;
    case kInteractionRespawnTube:
        message = HUDMessage::DeconstructAvatar;
        return true;
    case kInteractionPickUp:
        message = HUDMessage::PickupObject;
        return true;
    case kInteractionDestroyed:
        message = HUDMessage::TerminalDestroyedCantUse;
        return true;
    case kInteractionUnpowered:
        message = HUDMessage::FacilityUnpowered;
        return true;
    case kInteractionOtherEmpire:
        message = HUDMessage::BuildingNotCaptured;
        return true;
    case kInteractionVehicleMustBeDeployed:
        message = HUDMessage::VehicleMustBeDeployed;
        return true;
    default:
        return false;
    }
}

} // namespace

// Picks one code by priority: a usable respawn tube, then the use target's own answer, then the
// code in m_mountPromptCode. ShowInteractionPrompt reads the result and may replace it with the
// hack code.
void VorlaneGame::UpdateInteractionCode()
{
    // Cleared before the early return, so a destroyed controlled object or a released avatar
    // leaves no code from an earlier pass.
    m_interactionPrompt = 0;
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* avatar = GetPlayerObject();
    if (controlled == nullptr || controlled->IsDestroyed() ||
        (avatar != nullptr && (static_cast<Avatar*>(avatar)->mAvatarFlags & Avatar::kAvatarReleased) != 0))
        return;
    // The tube wins over whatever the player faces. UpdateProximity clears this flag once no tube
    // is in reach.
    if (m_respawnTubeUsable) {
        m_interactionPrompt = kInteractionRespawnTube;
    } else if (GameObject* target = GameObjectOf(m_useTarget)) {
        // A vehicle is not asked for a code here. With a vehicle as use target and a trunk code in
        // m_mountPromptCode, the prompt stays 0 at this point and the fallback below makes it the
        // trunk code.
        if (!target->IsKindOf(kGameObjectTypeVehicle))
            m_interactionPrompt = target->GetInteraction(controlled);
    }
    // Also reached when the use target answers 0, so a target with nothing to offer does not hide
    // the mount prompt.
    if (m_interactionPrompt == 0)
        m_interactionPrompt = m_mountPromptCode;
}

// Shows the text for the stored code, but asks CheckHack first, which can start a hack as well as
// answer. It has to follow UpdateInteractionCode, which would otherwise wipe the hack code set
// here.
void VorlaneGame::ShowInteractionPrompt()
{
    if (CheckHack()) {
        m_interactionPrompt = kInteractionHack;
        return;
    }
    // Tested after the hack check, so a hack can start even when there is no HUD.
    HUD* hud = m_parts.GetHud();
    if (hud == nullptr)
        return;
    HUDMessage message;
    if (PlainPrompt(m_interactionPrompt, message)) {
        hud->ShowMessage(message);
        return;
    }
    // The remaining texts depend on live objects. Each is looked up again and may be null although
    // the code was set, so the cases test what they use.
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* useTarget = GameObjectOf(m_useTarget);
    GameObject* mountTarget = GameObjectOf(m_interactionTarget);
    switch (m_interactionPrompt) {
    case kInteractionAvatar:
        if (useTarget == nullptr || controlled == nullptr)
            break;
        // Death is tested before empire: a dead avatar offers loot whatever its side, while a
        // living one of another empire shows nothing.
        if (useTarget->IsDestroyed())
            hud->ShowMessage(HUDMessage::LootInfo);
        else if (useTarget->mEmpire == controlled->mEmpire)
            hud->ShowMessage(HUDMessage::AvatarInteraction);
        break;
    case kInteractionUnreleasedBody: {
        GameObject* held = m_player != nullptr ? m_player->GetHeldObject() : nullptr;
        // Someone holding an applicator before a body of the same empire does not get the loot
        // refusal; everyone else does.
        const bool healer = held != nullptr && held->IsKindOf(kGameObjectTypeApplicator);
        if (!(healer && useTarget != nullptr && controlled != nullptr &&
              useTarget->mEmpire == controlled->mEmpire))
            hud->ShowMessage(HUDMessage::LootUnavailable);
        break;
    }
    case kInteractionTrunk: {
        // The kind test also guards the cast to Vehicle below.
        if (mountTarget == nullptr || !mountTarget->IsKindOf(kGameObjectTypeVehicle))
            break;
        int32_t reason = 0;
        const bool mayOpen = static_cast<Vehicle*>(mountTarget)->CanAccessTrunk(GetPlayerObject(), reason);
        // The hint is called in both cases; the vehicle's class name goes along only when
        // CanAccessTrunk allows this player.
        hud->ShowTrunkHint(mayOpen ? mountTarget->GetClassName() : "");
        break;
    }
    case kInteractionMount:
        if (mountTarget != nullptr)
            hud->ShowUseHint("@VehicleMountUseInfo", mountTarget->GetClassName());
        break;
    case kInteractionDeployFirst:
        if (mountTarget != nullptr)
            hud->ShowUseHint("@DeployVehicleToUseEquipment", mountTarget->GetClassName());
        break;
    case kInteractionArmorRefused:
        if (mountTarget != nullptr)
            hud->ShowCannotMountInvalidArmor(mountTarget->GetClassName());
        break;
    case kInteractionCargoRefused:
        if (mountTarget != nullptr)
            hud->ShowCannotCargoMountInvalidVehicle(mountTarget->GetClassName());
        break;
    case kInteractionTrainingZoneKick:
        if (m_serviceBuilding != nullptr)
            hud->ShowLocalizedMessage("@TrainingZoneKickRankViolationChat");
        break;
    case kInteractionServiceMessage: {
        std::string key;
        // The tests run left to right, so the property is read only from a building that has
        // properties, and a missing or empty key shows nothing.
        if (m_serviceBuilding != nullptr && m_serviceBuilding->mProperties != nullptr &&
            m_serviceBuilding->mProperties->GetValueString(InternedName("service_message"), key) &&
            !key.empty())
            hud->ShowLocalizedMessage(key.c_str());
        break;
    }
    case kInteractionCaptureTerminal:
        if (useTarget != nullptr && useTarget->IsKindOf(kGameObjectTypeCaptureTerminal)) {
            const auto* terminal = static_cast<const CaptureTerminal*>(useTarget);
            const uint32_t left = terminal->GetHackTimeRemaining();
            // With no time left there is no countdown to show, so 0 is silent.
            if (left > 0)
                hud->ShowCaptureTerminalTimeRemaining(terminal->GetHackingEmpire(),
                                                      static_cast<int32_t>(left));
        }
        break;
    case kInteractionBuildingHacked: {
        // The use target gives the name when there is one; the mount target stands in otherwise.
        GameObject* named = useTarget != nullptr ? useTarget : mountTarget;
        if (named != nullptr)
            hud->ShowBuildingHacked(named->GetClassName());
        break;
    }
    // A code with neither a plain prompt nor a case here shows nothing.
    default:
        break;
    }
}

// True means the hack takes over the prompt, not that one has started: it is also returned for
// missing certifications and for an unlinked facility. False leaves the ordinary prompt in place.
bool VorlaneGame::CheckHack()
{
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* target = GameObjectOf(m_useTarget);
    GameObject* avatar = GetPlayerObject();
    if (controlled == nullptr || target == nullptr || avatar == nullptr || avatar->IsDestroyed())
        return false;
    GameObject* tool = m_player->GetHeldObject();
    if (tool == nullptr || !tool->IsKindOf(kGameObjectTypeRek))
        return false;
    // A hack under way keeps its prompt, and returning here prevents StartHack from being called
    // again on each pass.
    if (avatar->mStates.IsPresent(kStateHacking))
        return true;
    // Negative answers mean no hack, with kHackNotCertified handled apart. Zero and above go on to
    // the link test and select the text through GetHackActionText.
    const int32_t answer = ::GetHackAction(controlled, target);
    HUD* hud = m_parts.GetHud();
    if (answer == kHackNotCertified) {
        // Once per target: the check runs every frame.
        if (hud != nullptr && m_hackNoticeTarget != target) {
            ChatMessage chat;
            chat.SetChannel(kChannelHackNotice);
            chat.SetWideText(hud->Localize("@NotEnoughHackCerts"));
            hud->AddChatMessage(chat);
        }
        // Remembering the target silences the notice on the following frames. Facing another
        // uncertified target shows it again.
        m_hackNoticeTarget = target;
        return true;
    }
    // Any other answer rearms the notice. The earlier returns do not, so looking away from a
    // target and back at it stays silent.
    m_hackNoticeTarget = nullptr;
    if (answer < 0)
        return false;
    if (IsLinkedToFriendlyFacility(target, avatar->mEmpire)) {
        if (hud != nullptr)
            hud->ShowLocalizedMessage(GetHackActionText(answer));
        // Starting the hack does not depend on the HUD, which only supplies the text.
        if (ClientAvatarActions* actions = AvatarActions())
            actions->StartHack(*m_player, *m_useTarget);
    } else if (hud != nullptr) {
        hud->ShowLocalizedMessage("@HackThisFacilityNotLinkedToFriendlyFacility");
    }
    return true;
}

// Decides whether the empire may hack this terminal, going from the cheap tests on the terminal
// and its building to the lookup in the zone's data.
bool VorlaneGame::IsLinkedToFriendlyFacility(GameObject* terminal, int32_t empire)
{
    // The link rule binds capture terminals only; other targets pass at once.
    if (!terminal->IsKindOf(kGameObjectTypeCaptureTerminal))
        return true;
    GameObject* parent = terminal->mParent;
    // Without a building as parent there is nothing to trace links from, so the answer is no.
    if (parent == nullptr || !parent->IsKindOf(kGameObjectTypeBuilding))
        return false;
    const auto* building = static_cast<const Building*>(parent);
    const int32_t state = building->GetPowerState();
    // Only states 1 to 5 go on to the ownership and link tests. A state of 0 or 6, for example,
    // passes here.
    if (state <= 0 || state > 5)
        return true;
    const int32_t owner = terminal->GetHackingEmpire();
    if (building->mEmpire == empire)
        return owner == GameObject::kEmpireNone;
    // The empire already holds the hack on this terminal, so no link is needed.
    if (owner == empire)
        return true;
    // Reached only when the empire does not hold the hack; a building without an owner is then
    // refused without looking at its links.
    if (building->mEmpire == GameObject::kEmpireNone)
        return false;
    // Another empire's building: one of the buildings linked to it in the zone's data must be the empire's.
    ClientZoneDataManager* zones = m_parts.GetZoneData();
    std::vector<BuildingInformation*> linked;
    // A missing zone manager or a failed lookup counts as not linked.
    if (zones == nullptr || !zones->GetLinkedBuildings(m_zoneId, building->mMapObjectId, linked))
        return false;
    // One match is enough and null records are skipped. With owners 1, null and 2, empire 2
    // succeeds at the third entry. Ownership comes from the zone's records, not from the building
    // objects.
    for (const BuildingInformation* other : linked)
        if (other != nullptr && other->owner == empire)
            return true;
    // An empty list ends here too, so a building without links is refused.
    return false;
}

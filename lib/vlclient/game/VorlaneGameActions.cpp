// The game controller's player actions: the requests the player's input, the quick slots, the implant
// switches and the map's choices make.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "messages/SocialCommandMessages.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"

#include <string>

namespace {

// The commands a use posts to its user: loot a corpse, use an object.
constexpr int32_t kCommandLoot = 4;
constexpr int32_t kCommandUse = 2;

// Quick-slot record kinds.
constexpr int32_t kQuickSlotItem = 0;
constexpr int32_t kQuickSlotImplant = 2;

// Whether the slot is one of the avatar's implant slots; a slot beyond them is logged.
bool IsImplantSlotOf(const Avatar& avatar, int32_t slot, const char* source)
{
    if (slot >= 0 && static_cast<uint32_t>(slot) < avatar.GetImplantSlotCount())
        return true;
    LogWrite(LOG_ERROR, "VorlaneGame", source, "Implant slot %d is not one of the avatar's %u slots", slot,
             avatar.GetImplantSlotCount());
    return false;
}

} // namespace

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

void VorlaneGame::UseQuickSlot(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr)
        return;
    const Avatar::Shortcut* record = avatar->GetShortcut(slot);
    if (record == nullptr)
        record = &avatar->GetSpecialShortcut();
    switch (record->kind) {
    case kQuickSlotItem:
        for (GameObject* item : avatar->mChildren) {
            if (item == nullptr || record->text1 != item->GetClassName())
                continue;
            // A medical kit is kept while the avatar is at full health.
            if (item->IsKindOf(kGameObjectTypeMedkit) && avatar->mHealth >= avatar->mMaxHealth)
                return;
            if (VlComm* comm = m_parts.GetComm())
                comm->SendUseItem(avatar->GetGuid(), item->GetGuid(), avatar->GetGuid(),
                                  avatar->mProperties->class_code, -1, false, nullptr, nullptr, nullptr);
            return;
        }
        return;
    case kQuickSlotImplant: {
        const int32_t type = GetImplantTypeByName(InternedName(record->text1.c_str()));
        const ImplantSlots* implants = avatar->GetImplants();
        if (type == kNoImplant || implants == nullptr)
            return;
        for (int32_t implant = 0; implant < ImplantSlots::kSlotCount; ++implant) {
            if (implants->GetImplantType(implant) != type)
                continue;
            if (implants->IsSlotActive(implant))
                DeactivateImplant(implant);
            else
                ActivateImplant(implant);
            return;
        }
        return;
    }
    default:
        // Chat texts are submitted by the HUD's chat itself.
        return;
    }
}

bool VorlaneGame::ActivateImplant(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr || !IsImplantSlotOf(*avatar, slot, "ActivateImplant"))
        return false;
    std::string reason;
    if (!avatar->CanActivateImplant(slot, &reason)) {
        if (!reason.empty()) {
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

bool VorlaneGame::DeactivateImplant(int32_t slot)
{
    auto* avatar = static_cast<Avatar*>(GetPlayerObject());
    if (avatar == nullptr || (avatar->mAvatarFlags & Avatar::kAvatarImplantProbation) != 0 ||
        !IsImplantSlotOf(*avatar, slot, "DeactivateImplant"))
        return false;
    const ImplantSlots* implants = avatar->GetImplants();
    if (implants == nullptr || !implants->IsSlotEnabled(slot) || implants->IsAutomatic(slot) ||
        !implants->IsSlotActive(slot))
        return false;
    if (VlComm* comm = m_parts.GetComm())
        comm->SendAvatarImplantActionById(slot);
    return true;
}

void VorlaneGame::OnUseItem(uint16_t userGuid, uint16_t usedItemGuid, uint16_t targetGuid)
{
    GameObject* user = FindObject(userGuid);
    GameObject* target = FindObject(targetGuid);
    if (user == nullptr || target == nullptr || !user->IsKindOf(kGameObjectTypeAvatar))
        return;
    GameObject* item = FindObject(usedItemGuid);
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
    user->PostEvent(kCommandUse, targetGuid, 0);
}

void VorlaneGame::OnUnuseItem(uint16_t userGuid, uint16_t itemGuid)
{
    GameObject* user = FindObject(userGuid);
    GameObject* item = FindObject(itemGuid);
    HUD* hud = m_parts.GetHud();
    if (user != nullptr && item != nullptr && hud != nullptr && ClientOf(user) != nullptr &&
        ClientOf(user) == m_current)
        hud->ClosePane(item, false);
}

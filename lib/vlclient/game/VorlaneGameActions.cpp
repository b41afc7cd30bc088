// The game controller's player actions: the requests the player's input, the quick slots, the implant
// switches and the map's choices make.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "messages/SocialCommandMessages.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"

#include <string>

namespace {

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

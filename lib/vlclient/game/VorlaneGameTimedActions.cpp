// The game controller's timed actions and object actions: the server's reports of the player's actions and
// the object and implant actions it applies to the mirrored objects.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/game_object_events.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"

namespace {

// The implant actions of the server.
enum ImplantAction : int32_t {
    kImplantSet = 0,
    kImplantRemove = 1,
    kImplantEnable = 2,
    kImplantActivate = 3,
    kImplantSlotCount = 4,
    kImplantProbation = 5,
};

// The progress bar of a repair, and the percentage at which nothing is left to repair.
constexpr int32_t kRepairBar = 2;
constexpr int32_t kRepairDone = 100;

// The object actions of the server.
enum ObjectAction : int32_t {
    kObjectAnchor = 0,
    kObjectUnanchor = 1,
    kObjectNotify = 2,
    kObjectStealthOn = 6,
    kObjectStealthOff = 7,
};

} // namespace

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
    if (target == nullptr || target->GetGuid() != message.GetGuid()) {
        ShowRepairProgress(false, false, nullptr);
        return;
    }
    if (hud != nullptr)
        hud->SetProgress(kRepairBar, message.GetPercentage());
    m_repairing = true;
    m_repairedObject = target;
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
    static_cast<Avatar*>(object)->SetItemTimer(
        message.GetVehicle(), message.GetTime() + Timer::Instance()->GetMilliseconds() / 1000);
}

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
        object->RaiseEvent(kEventObjectAction);
        break;
    case kObjectStealthOn:
    case kObjectStealthOff: {
        if (!avatar)
            break;
        auto* stealthy = static_cast<Avatar*>(object);
        const bool on = message.GetActionType() == kObjectStealthOn;
        if (((stealthy->mAvatarFlags & Avatar::kAvatarAlternateRadarStealth) != 0) == on)
            break;
        stealthy->mAvatarFlags ^= Avatar::kAvatarAlternateRadarStealth;
        object->RaiseEvent(kEventAvatarStanceChanged);
        break;
    }
    default:
        break;
    }
}

void VorlaneGame::OnReceive(AvatarImplantActionMessage& message)
{
    GameObject* object = FindObject(message.GetAvatarGuid());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto& avatar = static_cast<Avatar&>(*object);
    const int32_t action = message.GetAction();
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

// The game controller's attribute messages: one attribute of an object set by the server, its kind tested
// and its value converted for the object model's setter.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/Vehicle.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

namespace {

constexpr int32_t kLastAttributeCode = 52;
// The vehicle deploy state (deployed) in which refuelling and unloading show.
constexpr int32_t kDeployedState = 3;

// The certification of a server number; null name (after an Error line) outside the certification list.
bool CertificationOf(int32_t number, InternedName& name)
{
    name = GetCertificationName(number);
    if (name == InternedName("null")) {
        LogWrite(LOG_ERROR, "VorlaneGame", "SetAttribute", "Unknown certification number %d", number);
        return false;
    }
    return true;
}

} // namespace

void VorlaneGame::SetAttribute(GameObject* object, int32_t code, int32_t value)
{
    if (object == nullptr || code < 0 || code > kLastAttributeCode)
        return;
    const bool flag = value != 0;
    const auto asFloat = static_cast<float>(value);
    auto* avatar = object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object) : nullptr;
    auto* vehicle = object->IsKindOf(kGameObjectTypeVehicle) ? static_cast<Vehicle*>(object) : nullptr;
    auto* building = object->IsKindOf(kGameObjectTypeBuilding) ? static_cast<Building*>(object) : nullptr;
    ClientGameObject* client = ClientOf(object);

    switch (code) {
    case 0:
        object->SetHealth(asFloat);
        return;
    case 1:
        object->SetMaxHealth(asFloat);
        return;
    case 9:
        object->SetShieldStrength(asFloat);
        return;
    case 25:
        if (flag != ((object->mFlags & GameObject::kFlagJammed) != 0))
            object->SetJammed(flag);
        return;
    case 27:
        object->SetVaporized(flag);
        return;
    case 46:
        object->SetAutoRepairInactive(flag);
        return;
    case 47:
        object->SetAutoRepairDamageState(value);
        return;
    case 50:
        if (client != nullptr)
            client->SetBurning(flag);
        return;
    case 51:
    case 52:
        if (client != nullptr && client == m_current) {
            if (HUD* hud = m_parts.GetHud())
                code == 51 ? hud->ShowSomeoneAttemptingHeal() : hud->ShowSomeoneAttemptingRepair();
        }
        return;
    case 18:
        if (object->IsKindOf(kGameObjectTypeCaptureTerminal))
            static_cast<CaptureTerminal*>(object)->SetHackStateFromAttribute(static_cast<uint32_t>(value));
        return;
    case 34:
        if (building != nullptr)
            building->SetStatusBit11(flag);
        return;
    case 41:
        if (building != nullptr) {
            if (BuildingResourceSilo* silo = building->GetResourceSilo())
                silo->SetLevelTenths(value);
        } else if (vehicle != nullptr) {
            vehicle->SetResourceLevelTenths(value);
        }
        return;
    case 42:
        if (building != nullptr)
            building->SetGeneratorState(value);
        return;
    case 43:
        if (building != nullptr)
            building->SetResourceState(value);
        return;
    case 44:
        if (building != nullptr)
            building->SetPowerState(value);
        return;
    case 45:
        if (vehicle != nullptr) {
            if (flag && vehicle->GetDeployState() == kDeployedState && client != nullptr)
                client->StartRefuelEffect();
        } else if (object->IsKindOf(kGameObjectTypeResourceSilo) && client != nullptr) {
            client->SetTransferEffect(flag);
        }
        return;
    default:
        break;
    }

    if (vehicle != nullptr) {
        switch (code) {
        case 10:
            vehicle->SetMountAccess(value);
            return;
        case 11:
            vehicle->SetTrunkAccess(value);
            return;
        case 14:
            vehicle->SetDeconstructing(flag);
            return;
        case 20:
            vehicle->SetOnlyDriverCanMount(flag);
            return;
        case 48:
            if (flag && vehicle->GetDeployState() == kDeployedState && client != nullptr)
                client->StartUnloadEffect();
            return;
        default:
            return;
        }
    }
    if (avatar == nullptr)
        return;
    InternedName certification;
    switch (code) {
    case 2:
        avatar->SetStamina(asFloat);
        return;
    case 3:
        avatar->SetMaxStamina(asFloat);
        return;
    case 4:
        avatar->SetArmor(asFloat);
        return;
    case 5:
        avatar->SetMaxArmor(asFloat);
        return;
    case 6:
        avatar->SetReleased(flag);
        return;
    case 7:
        avatar->SetCapacitor(asFloat);
        return;
    case 8:
        avatar->SetCapacitorShield(flag);
        return;
    case 12:
        avatar->SetGriefPoints(asFloat * 0.01f);
        return;
    case 13:
        avatar->SetEquipmentLockTime(asFloat * 0.1f);
        return;
    case 15:
        avatar->SetBattleExperience(static_cast<uint32_t>(value));
        return;
    case 16:
        avatar->SetCommandExperience(static_cast<uint32_t>(value));
        return;
    case 17:
        avatar->SetAnchored(flag);
        return;
    case 19: {
        GameObject* controlled = FindObject(static_cast<uint16_t>(value & 0xFFFF));
        if (controlled == nullptr || controlled->IsKindOf(kGameObjectTypeVehicle))
            avatar->SetControlledVehicle(controlled);
        return;
    }
    case 21:
        avatar->SetCertificationPoints(value < 0 ? 0 : value);
        return;
    case 22:
        if (CertificationOf(value, certification))
            avatar->AddCertification(certification);
        return;
    case 23:
        if (CertificationOf(value, certification))
            avatar->RemoveCertification(certification);
        return;
    case 24:
        if (CertificationOf(static_cast<int32_t>(static_cast<uint32_t>(value) >> 24), certification))
            avatar->StartNeutralizeTimer(certification, static_cast<uint32_t>(value) & 0xFFFFFF);
        return;
    case 26:
        OnImplantActive(client, value);
        return;
    case 29:
        avatar->SetSquadId(value);
        return;
    case 30:
        avatar->SetServerValue(value);
        return;
    case 31:
        avatar->SetBattleExperience(GetBattleRankThreshold(static_cast<uint32_t>(value)));
        return;
    case 32:
        avatar->SetCommandExperience(GetCommandRankThreshold(static_cast<uint32_t>(value)));
        return;
    case 33:
        avatar->SetFace(static_cast<uint32_t>(value));
        return;
    case 35:
        avatar->SetOutfitId(value);
        return;
    case 36:
        avatar->SetOutfitTitle(value);
        return;
    case 37:
        avatar->SetOutfitPoints(value);
        return;
    case 38:
        avatar->SetOutfitDecal(value);
        return;
    case 39:
        avatar->SetDisconnected(flag);
        return;
    case 49:
        // The server's own change is not reported back: the player's avatar reports the next one again.
        if (client != nullptr && client == m_player && value != avatar->mSquadSearchActive)
            if (auto* player = dynamic_cast<ClientAvatar*>(client))
                player->SetStateFlag(AvatarFlags::kStateSearchReportable, false);
        avatar->SetSquadSearchActive(value);
        return;
    default:
        return;
    }
}

void VorlaneGame::SetStringAttribute(GameObject* object, int32_t code, const std::u16string& text)
{
    if (object == nullptr || code != 0 || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    static_cast<Avatar*>(object)->SetOutfitName(text);
}

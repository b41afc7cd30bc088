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
#include "messages/AttributeMessages.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

namespace {

// Applies one attribute, sent by the server as a code and a 32-bit integer, to a game object.
// SetAttribute tries the code in three switches: first attributes shared by several kinds or
// testing the kind in their own case, then those of vehicles, then those of avatars. Each case
// converts the integer into what its setter takes, such as a flag, a scaled fraction, a guid or
// two packed numbers. Codes that do not fit the object's kind are dropped without a message.
// SetStringAttribute does the same for the one text attribute handled here, an avatar's outfit
// name.
constexpr int32_t kLastAttributeCode = PA_REPAIRATTEMPT;
// The vehicle deploy state (deployed) in which refuelling and unloading show.
constexpr int32_t kDeployedState = 3;

// The certification of a server number; null name (after an Error line) outside the certification list.
bool CertificationOf(int32_t number, InternedName& name)
{
    // The catalog answers an unlisted number with the name "null", so that name is the failure
    // test. The output is overwritten in both cases; callers use it only after a true result.
    name = GetCertificationName(number);
    if (name == InternedName("null")) {
        LogWrite(LOG_ERROR, "VorlaneGame", "SetAttribute", "Unknown certification number %d", number);
        return false;
    }
    return true;
}

} // namespace

// A vehicle leaves in the second switch at the latest and other non-avatars just after it, so the
// last switch can use avatar without testing it.
void VorlaneGame::SetAttribute(GameObject* object, int32_t code, int32_t value)
{
    // Codes outside 0 to kLastAttributeCode are ignored. A new attribute with a higher code stays
    // without effect until that constant is raised.
    if (object == nullptr || code < 0 || code > kLastAttributeCode)
        return;
    // The same integer is prepared in two readings: 250 gives flag true and asFloat 250.0f.
    // Negative values count as true as well.
    const bool flag = value != 0;
    const auto asFloat = static_cast<float>(value);
    // static_cast checks nothing at run time, so IsKindOf has to come first. A null pointer here
    // later means that the object is of another kind.
    auto* avatar = object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object) : nullptr;
    auto* vehicle = object->IsKindOf(kGameObjectTypeVehicle) ? static_cast<Vehicle*>(object) : nullptr;
    auto* building = object->IsKindOf(kGameObjectTypeBuilding) ? static_cast<Building*>(object) : nullptr;
    ClientGameObject* client = ClientOf(object);

    switch (code) {
    case PA_HEALTH:
        object->SetHealth(asFloat);
        return;
    case PA_MAXHEALTH:
        object->SetMaxHealth(asFloat);
        return;
    case PA_SHIELDSTRENGTH:
        object->SetShieldStrength(asFloat);
        return;
    case PA_JAMMED:
        // The setter runs only when the state differs from the flag already held, so a repeated
        // value has no effect.
        if (flag != ((object->mFlags & GameObject::kFlagJammed) != 0))
            object->SetJammed(flag);
        return;
    case PA_VAPORIZED:
        object->SetVaporized(flag);
        return;
    case PA_AUTOREPAIROBJECTINACTIVE:
        object->SetAutoRepairInactive(flag);
        return;
    case PA_AUTOREPAIRDAMAGESTATE:
        object->SetAutoRepairDamageState(value);
        return;
    case PA_BUNS_ARE_BURNING:
        if (client != nullptr)
            client->SetBurning(flag);
        return;
    case PA_HEALATTEMPT:
    case PA_REPAIRATTEMPT:
        // The notice is for the player about his own object; attempts on other objects show
        // nothing.
        if (client != nullptr && client == m_current) {
            if (HUD* hud = m_parts.GetHud())
                code == PA_HEALATTEMPT ? hud->ShowSomeoneAttemptingHeal()
                                       : hud->ShowSomeoneAttemptingRepair();
        }
        return;
    case PA_CAPTURINGEMPIRE:
        if (object->IsKindOf(kGameObjectTypeCaptureTerminal))
            static_cast<CaptureTerminal*>(object)->SetHackStateFromAttribute(static_cast<uint32_t>(value));
        return;
    case kAttributeBuildingFlag:
        if (building != nullptr)
            building->SetStatusBit11(flag);
        return;
    case PA_RESOURCE_LEVEL:
        // A building passes the level on to its silo and drops it if it has none, while a vehicle
        // takes the level itself.
        if (building != nullptr) {
            if (BuildingResourceSilo* silo = building->GetResourceSilo())
                silo->SetLevelTenths(value);
        } else if (vehicle != nullptr) {
            vehicle->SetResourceLevelTenths(value);
        }
        return;
    case PA_BUILDING_GENERATOR_STATE:
        if (building != nullptr)
            building->SetGeneratorState(value);
        return;
    case PA_BUILDING_RESOURCE_STATE:
        if (building != nullptr)
            building->SetResourceState(value);
        return;
    case PA_BUILDING_POWER_STATE:
        if (building != nullptr)
            building->SetPowerState(value);
        return;
    case PA_REFUELING:
        if (vehicle != nullptr) {
            // For a vehicle a nonzero value starts the effect, and only while deployed; zero does
            // nothing here. The silo branch below follows the flag both ways.
            if (flag && vehicle->GetDeployState() == kDeployedState && client != nullptr)
                client->StartRefuelEffect();
        } else if (object->IsKindOf(kGameObjectTypeResourceSilo) && client != nullptr) {
            client->SetTransferEffect(flag);
        }
        return;
    default:
        break;
    }

    // Every path in this block returns, so an avatar attribute addressed to a vehicle changes
    // nothing.
    if (vehicle != nullptr) {
        switch (code) {
        case PA_MOUNTACCESS:
            vehicle->SetMountAccess(value);
            return;
        case PA_TRUNKACCESS:
            vehicle->SetTrunkAccess(value);
            return;
        case PA_DECONSTRUCTING:
            vehicle->SetDeconstructing(flag);
            return;
        case PA_ONLYDRIVERCANMOUNT:
            vehicle->SetOnlyDriverCanMount(flag);
            return;
        case PA_UNLOADING:
            if (flag && vehicle->GetDeployState() == kDeployedState && client != nullptr)
                client->StartUnloadEffect();
            return;
        default:
            return;
        }
    }
    if (avatar == nullptr)
        return;
    // Filled by CertificationOf in the three certification cases below.
    InternedName certification;
    switch (code) {
    case PA_STAMINA:
        avatar->SetStamina(asFloat);
        return;
    case PA_MAXSTAMINA:
        avatar->SetMaxStamina(asFloat);
        return;
    case PA_ARMOR:
        avatar->SetArmor(asFloat);
        return;
    case PA_MAXARMOR:
        avatar->SetMaxArmor(asFloat);
        return;
    case PA_RELEASED:
        avatar->SetReleased(flag);
        return;
    case PA_CAPACITOR:
        avatar->SetCapacitor(asFloat);
        return;
    case PA_CAPACITORSHIELD:
        avatar->SetCapacitorShield(flag);
        return;
    case PA_GRIEFPOINTS:
        // The value arrives in hundredths: 250 becomes 2.5.
        avatar->SetGriefPoints(asFloat * 0.01f);
        return;
    case PA_EQUIPMENTLOCKTIME:
        // The value arrives in tenths: 15 becomes 1.5.
        avatar->SetEquipmentLockTime(asFloat * 0.1f);
        return;
    case PA_BATTLEEXPERIENCE:
        avatar->SetBattleExperience(static_cast<uint32_t>(value));
        return;
    case PA_COMMANDEXPERIENCE:
        avatar->SetCommandExperience(static_cast<uint32_t>(value));
        return;
    case PA_ANCHORED:
        avatar->SetAnchored(flag);
        return;
    case PA_CONTROLLEDVEHICLE: {
        // Only the low 16 bits are the guid. A guid without an object passes null on to the
        // setter, while an object that is not a vehicle leaves the present one in place.
        GameObject* controlled = FindObject(static_cast<uint16_t>(value & 0xFFFF));
        if (controlled == nullptr || controlled->IsKindOf(kGameObjectTypeVehicle))
            avatar->SetControlledVehicle(controlled);
        return;
    }
    case PA_CERTIFICATIONPOINTS:
        // Negative totals are stored as 0.
        avatar->SetCertificationPoints(value < 0 ? 0 : value);
        return;
    case PA_CERTIFICATIONADDED:
        if (CertificationOf(value, certification))
            avatar->AddCertification(certification);
        return;
    case PA_CERTIFICATIONREMOVED:
        if (CertificationOf(value, certification))
            avatar->RemoveCertification(certification);
        return;
    case PA_CERTIFICATIONNEUTRALIZED:
        // Two numbers share the value: the top byte is the certification, the low 24 bits the
        // timer argument. 0x05000BB8 gives certification 5 and 3000. The unsigned cast before the
        // shift keeps top bytes of 128 and above positive.
        if (CertificationOf(static_cast<int32_t>(static_cast<uint32_t>(value) >> 24), certification))
            avatar->StartNeutralizeTimer(certification, static_cast<uint32_t>(value) & 0xFFFFFF);
        return;
    case PA_IMPLANT_ACTIVE:
        OnImplantActive(client, value);
        return;
    case PA_SQUADID:
        avatar->SetSquadId(value);
        return;
    case kAttributeSquadValue:
        avatar->SetServerValue(value);
        return;
    case PA_BATTLERANK:
        // A rank is stored as experience: its threshold goes through the same setter as
        // PA_BATTLEEXPERIENCE, so whichever of the two arrives last decides.
        avatar->SetBattleExperience(GetBattleRankThreshold(static_cast<uint32_t>(value)));
        return;
    case PA_COMMANDRANK:
        // Handled like the battle rank, with the command rank's own threshold table.
        avatar->SetCommandExperience(GetCommandRankThreshold(static_cast<uint32_t>(value)));
        return;
    case kAttributeAvatarValue:
        avatar->SetFace(static_cast<uint32_t>(value));
        return;
    case PA_OUTFITID:
        avatar->SetOutfitId(value);
        return;
    case PA_OUTFITTITLE:
        avatar->SetOutfitTitle(value);
        return;
    case PA_OUTFITPOINTS:
        avatar->SetOutfitPoints(value);
        return;
    case PA_OUTFITDECAL:
        avatar->SetOutfitDecal(value);
        return;
    case PA_DISCONNECTED:
        avatar->SetDisconnected(flag);
        return;
    case PA_SQUAD_SEARCH_ACTIVE:
        // The server's own change is not reported back: the player's avatar reports the next one again.
        if (client != nullptr && client == m_player && value != avatar->mSquadSearchActive)
            if (auto* player = dynamic_cast<ClientAvatar*>(client))
                player->SetStateFlag(AvatarFlags::kStateSearchReportable, false);
        // The stored value may change only after the comparison above, which needs the old one.
        avatar->SetSquadSearchActive(value);
        return;
    default:
        return;
    }
}

// A null object, any other code and any object that is not an avatar are ignored; the kind test
// also makes the cast below valid.
void VorlaneGame::SetStringAttribute(GameObject* object, int32_t code, const std::u16string& text)
{
    if (object == nullptr || code != PSA_OUTFITNAME || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    static_cast<Avatar*>(object)->SetOutfitName(text);
}

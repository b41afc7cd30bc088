// The hack rules and the texts of the hack actions.
#include "game_objects/model/HackRules.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "utils/InternedName.h"

namespace {

// Decides which hack action one object can perform on another and gives the text keys of each
// action code. GetHackAction first asks CanHackInRange, then looks at the hacker's certifications,
// the target's building and at last the target itself; the first rule that fits gives the code, so
// the order of the rules matters. ObjectHackRules offers the same free functions through the
// HackRules interface.
struct HackActionTexts {
    const char* text;
    const char* verb;
};

// Codes -3 to 12.
constexpr int32_t kFirstCode = -3;
// The index is the code plus 3, so the rows must stay in code order: row 0 is code -3, row 2 is -1
// and row 15 is 12.
constexpr HackActionTexts kTexts[] = {
    {"@HackInvalid", "@HackInvalidAction"},
    {"@HackInvalid", "@HackInvalidAction"},
    {"@HackCancel", "@HackCancelAction"},
    {"@HackGeneric", "@HackGenericAction"},
    {"@HackCaptureBase", "@HackCaptureBaseAction"},
    {"@HackDisableIFF", "@HackDisableIFFAction"},
    {"@HackAccessTerminal", "@HackAccessTerminalAction"},
    {"@HackAccessMedicalTerminal", "@HackAccessMedicalTerminalAction"},
    {"@HackInstallVirus", "@HackInstallVirusAction"},
    {"@HackEnableIFF", "@HackEnableIFFAction"},
    {"@HackPurgeVirus", "@HackPurgeVirusAction"},
    {"@HackClientIFF", "@HackPurgeClientIFFAction"},
    {"@HackClientPurge", "@HackPurgeClientPurgeAction"},
    {"@HackRecaptureBase", "@HackRecapturingBase"},
    {"@HackJack", "@HackJacking"},
    {"@HackLocker", "@HackLockering"},
};

const HackActionTexts& TextsOf(int32_t code)
{
    // Code 2 gives index 5, the "@HackDisableIFF" row; code 13 gives 16, past the last row, and
    // falls back to row 0.
    const int32_t index = code - kFirstCode;
    if (index < 0 || index >= static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]))
        return kTexts[0];
    return kTexts[index];
}

} // namespace

const char* GetHackActionText(int32_t code)
{
    return TextsOf(code).text;
}

const char* GetHackActionVerb(int32_t code)
{
    return TextsOf(code).verb;
}

namespace {

// Interned on first use.
const InternedName& HackingCertification()
{
    static const InternedName name("hacking");
    return name;
}

const InternedName& AdvancedHackingCertification()
{
    static const InternedName name("advanced_hacking");
    return name;
}

bool IsVehicleOfKind(const GameObject* object, VehicleKind kind)
{
    // The type test has to come first, as it is what makes the cast to Vehicle valid.
    return object->IsKindOf(kGameObjectTypeVehicle) &&
           static_cast<const Vehicle*>(object)->GetVehicleKind() == kind;
}

} // namespace

bool CanHackInRange(GameObject* hacker, GameObject* target)
{
    if (hacker == nullptr || target == nullptr || hacker->IsDestroyed() || target->IsDestroyed())
        return false;
    if (hacker->mClientObject != nullptr) {
        // A use radius of 5 on a vehicle gives a reach of about 3. A radius of 0 stays 0 after the
        // scaling and is then replaced by 3, for vehicles too.
        float reach = target->GetUseRadius();
        if (target->IsKindOf(kGameObjectTypeVehicle))
            reach *= 0.6f;
        if (reach == 0.0f)
            reach = 3.0f;
        const Vector3d d = target->mPosition - hacker->mPosition;
        // Squares are compared, which spares the root; a target exactly at the reach is accepted.
        if (reach * reach < d.x * d.x + d.y * d.y + d.z * d.z)
            return false;
    }
    if (target->IsKindOf(kGameObjectTypeCaptureTerminal))
        return target->GetHackingEmpire() != hacker->mEmpire;
    // The qualified call uses GameObject's own version even where a class overrides it; only
    // capture terminals are asked through the ordinary call above.
    return target->GameObject::GetHackingEmpire() != hacker->mEmpire;
}

bool IsHackableTarget(GameObject* target)
{
    if (target == nullptr || target->IsKindOf(kGameObjectTypeCaptureTerminal))
        return false;
    if (!target->IsKindOf(kGameObjectTypeVehicle))
        return true;
    return IsVehicleOfKind(target, kVehicleKindImplantTerminal);
}

int32_t GetHackAction(GameObject* hacker, GameObject* target)
{
    if (!CanHackInRange(hacker, target))
        return -2;
    // Advanced hacking is tested last so that it wins. A hacker that is not an avatar stays at
    // level 0.
    int32_t level = 0;
    if (hacker->IsKindOf(kGameObjectTypeAvatar)) {
        const auto* avatar = static_cast<const Avatar*>(hacker);
        if (avatar->HasCertification(HackingCertification()))
            level = 1;
        if (avatar->HasCertification(AdvancedHackingCertification()))
            level = 2;
    }
    const int32_t empire = hacker->mEmpire;
    const bool sameEmpire = target->mEmpire == empire;
    const bool targetHacked = target->IsHacked();
    // Levels 1 and 2 count alike here: certified(3) gives 3 for both, and -3 for level 0.
    const auto certified = [level](int32_t code) { return level == 0 ? -3 : code; };

    // These values hold for a target whose parent is not a building, so that the power test
    // further down doesn't stop it.
    bool powered = true;
    bool buildingHacked = false;
    GameObject* parent = target->mParent;
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding)) {
        const auto* building = static_cast<const Building*>(parent);
        powered = building->GetPowerState() != Building::kUnpowered;
        buildingHacked = building->IsBuildingHacked();
        const CaptureTerminal* terminal = building->GetCaptureTerminal();
        // Capturing asks for neither power nor certification. In an unhacked building, a capture
        // terminal of empire 2 gives code 1 to a hacker of empire 1; in a hacked one, what counts
        // is that another empire holds the hack.
        if (terminal != nullptr &&
            ((buildingHacked && terminal->GetHackingEmpire() != empire) ||
             (!buildingHacked && !sameEmpire)) &&
            target->IsKindOf(kGameObjectTypeCaptureTerminal))
            return 1;
        // The target itself must not be hacked yet, and either belongs to another empire or stands
        // in a hacked building. The second case lets a hacker act on terminals of its own empire.
        if (powered && ((!targetHacked && !sameEmpire) || (buildingHacked && !targetHacked))) {
            if (target->IsKindOf(kGameObjectTypeVehicleTerminal) ||
                target->IsKindOf(kGameObjectTypeOrderTerminal) ||
                target->IsKindOf(kGameObjectTypeCertificationTerminal))
                return certified(3);
            if (target->IsKindOf(kGameObjectTypeLocker))
                return certified(12);
            if (target->IsKindOf(kGameObjectTypeMedicalTerminal))
                return certified(4);
            if (IsVehicleOfKind(target, kVehicleKindImplantTerminal))
                return certified(3);
        }
    }
    // Placed after the building rules, so a target of no empire can still give 1, 3, 4 or 12
    // there, but nothing from here on.
    if (target->mEmpire == GameObject::kEmpireNone)
        return -2;
    if (target->IsKindOf(kGameObjectTypeVehicle)) {
        const auto* vehicle = static_cast<const Vehicle*>(target);
        // Implant terminals count as vehicles, but their only action is the one from the building
        // rule above.
        if (sameEmpire || vehicle->HasDriver() || vehicle->IsTurret() ||
            vehicle->GetVehicleKind() == kVehicleKindImplantTerminal)
            return -2;
        return certified(11);
    }
    if (!powered || buildingHacked)
        return -2;
    // Only door locks are left, and no certification is asked: an own lock hacked by another
    // empire gives 6, a foreign lock not yet hacked gives 2.
    const bool isLock = target->IsKindOf(kGameObjectTypeDoorLock);
    if (sameEmpire)
        return isLock && targetHacked && target->GetHackingEmpire() != empire ? 6 : -2;
    return isLock && !targetHacked ? 2 : -2;
}

int32_t ObjectHackRules::GetHackAction(GameObject* hacker, GameObject* target)
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::GetHackAction(hacker, target);
}

bool ObjectHackRules::IsHackableTarget(GameObject* target)
{
    return ::IsHackableTarget(target);
}

ObjectHackRules& ObjectHackRules::Instance()
{
    static ObjectHackRules rules;
    return rules;
}

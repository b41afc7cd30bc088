// The tools' target tests.
#include "game_objects/model/Tools.h"

#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"

namespace {

// Measures between the positions of the two objects, not their surfaces; callers that want to
// allow for size add the target's radius to the reach.
float DistanceSquared(const GameObject& a, const GameObject& b)
{
    const Vector3d d = a.mPosition - b.mPosition;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Within the reach of the holder, the boundary inside.
bool WithinReach(const GameObject& holder, const GameObject& target, float reach)
{
    return DistanceSquared(holder, target) <= reach * reach;
}

} // namespace

Applicator::Applicator(ApplicatorProperties* properties, uint16_t guid)
    : WeaponOfType(properties, guid), mApplicatorProperties(properties)
{
}

bool Applicator::CanUseOn(GameObject* target)
{
    const GameObject* holder = mParent;
    if (holder == nullptr)
        return false;
    // Outside mode 0 the tool works on its holder and the target is ignored, so null is fine.
    if (GetFireMode() != 0)
        return holder->IsDamaged();
    if (target == nullptr || !target->IsDamaged() || target->mEmpire != holder->mEmpire)
        return false;
    const float reach = GetUseRadius();
    // Strictly nearer, unlike WithinReach: a target at exactly the use radius is refused.
    return DistanceSquared(*holder, *target) < reach * reach;
}

int32_t Applicator::GetAmmoPerUse() const
{
    return GetFireMode() != 0 ? mApplicatorProperties->self_heal_ammo_required
                              : mApplicatorProperties->heal_ammo_required;
}

bool Bank::CanUseOn(GameObject* target)
{
    const GameObject* holder = mParent;
    if (holder == nullptr)
        return false;
    if (GetFireMode() != 0)
        return holder->CanRepairArmor(true);
    // The null test has to stay first, as the tests after it read the target.
    return target != nullptr && target->CanRepairArmor(false) && target->mEmpire == holder->mEmpire &&
           WithinReach(*holder, *target, GetUseRadius());
}

bool NanoDispenser::CanUseOn(GameObject* target)
{
    const GameObject* holder = mParent;
    if (holder == nullptr || target == nullptr)
        return false;
    if ((target->mProperties->flags & GameObjectProperties::kFlagRepairableByNanoDispenser) == 0)
        return false;
    // Objects without an empire may be repaired by anyone; otherwise the empires must match.
    if (target->mEmpire != GameObject::kEmpireNone && target->mEmpire != holder->mEmpire)
        return false;
    // Full health rules out vehicles only; other repairable targets pass even when undamaged.
    if (target->IsKindOf(kGameObjectTypeVehicle) && target->mHealth >= target->mMaxHealth)
        return false;
    // Adding the target's radius lets large objects be reached from their edge: a use radius of 3
    // and a target radius of 5 allow 8 between the positions.
    return WithinReach(*holder, *target, GetUseRadius() + target->GetRadius());
}

bool Rek::CanUseOn(GameObject* target)
{
    const GameObject* holder = mParent;
    return holder != nullptr && target != nullptr &&
           WithinReach(*holder, *target, GetUseRadius() + target->GetRadius());
}

bool UplinkDevice::CanUseOn(GameObject*)
{
    const GameObject* holder = mParent;
    if (holder == nullptr || !holder->IsKindOf(kGameObjectTypeAvatar))
        return false;
    // The cast relies on the kind test above. The fire mode's number serves as the ability's
    // number, and the target plays no part.
    const auto* avatar = static_cast<const Avatar*>(holder);
    return Avatar::IsCommandAbilityAvailable(static_cast<int32_t>(GetFireMode()), avatar->GetCommandRank());
}

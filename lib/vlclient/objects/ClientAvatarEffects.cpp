// The avatar's state-driven effects and checks: its burning effect, the darklight view, its collision
// cylinder, its target kind and whether it may use the held item.
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/Weapon.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// The collision cylinder's radius and height of a dead, a heavy and any other avatar, and the height of a
// crouching one against a standing one.
constexpr float kDeadRadius = 1.0f;
constexpr float kDeadHeight = 0.2f;
constexpr float kHeavyRadius = 0.6f;
constexpr float kHeavyHeight = 1.0f;
constexpr float kRadius = 0.4f;
constexpr float kHeight = 0.85f;
constexpr float kCrouchScale = 0.65f;
// A heavy armour's use speed: walking speed plus this share of the step up to running speed.
constexpr float kHeavyUseRunShare = 0.1f;
// The burning key of the avatar's effect package, and the seconds it takes to go out.
constexpr const char* kBurnKey = "plasma_burn";
constexpr float kBurnFadeOut = 1.0f;
// The darklight vision implant; the first of its effect values is the range it sees cloaked objects within.
constexpr int32_t kDarklightVisionType = 3;
constexpr int32_t kDarklightRangeValue = 0;

} // namespace

void ClientAvatar::SetBurning(bool burning)
{
    ClientGameObject::SetBurning(burning);
    const bool on = (GetClientFlags() & kFlagBurning) != 0;
    const bool wasOn = HasEffectFlag(AvatarFlags::kEffectBurningKey);
    if (EngineHandle* package = GetEffectPackage(0)) {
        static const InternedName key(kBurnKey);
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        if (on && !wasOn)
            engine.FadeInKey(package, key, 0.0f);
        else if (!on && wasOn)
            engine.FadeOutKey(package, key, kBurnFadeOut);
    }
    SetEffectFlag(AvatarFlags::kEffectBurningKey, on);
}

void ClientAvatar::UpdateCollisionShape()
{
    EngineHandle* spherePack = GetSpherePack();
    Avatar* avatar = GetAvatar();
    if (spherePack == nullptr || avatar == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool dead = avatar->IsDestroyed();
    float radius = kRadius;
    float height = kHeight;
    if (dead) {
        radius = kDeadRadius;
        height = kDeadHeight;
    } else if (avatar->GetAvatarArmor() != nullptr && avatar->GetArmorType() == Avatar::kArmorHeavy) {
        radius = kHeavyRadius;
        height = kHeavyHeight;
    }
    const float stance = !dead && avatar->IsCrouching() ? kCrouchScale : 1.0f;
    const Vector3d& position = GetGenericPosition();
    Vector3d offset{0.0f, 0.0f, radius + height};
    // A body on the ground lies where its pelvis lies, not where it stood.
    Vector3d pelvis;
    if (dead && engine.GetBonePos(GetMeshSequence(0), m_bipBone, pelvis))
        offset = offset + (pelvis - position);
    engine.SetSpherePackCollisionCylinder(spherePack, offset);
    engine.SetSpherePackRadius(spherePack, radius + height);
    engine.SetSpherePackCollisionCylinder(spherePack, radius);
    engine.SetSpherePackHeightScale(spherePack, height / (radius + height) * stance);
    engine.SetSpherePackPos(spherePack, position);
}

void ClientAvatar::BeginDarklightView()
{
    Avatar* avatar = GetAvatar();
    int32_t slot = -1;
    if (avatar == nullptr || (GetClientFlags() & kFlagDarkLight) != 0 ||
        !avatar->FindActiveImplant(kDarklightVisionType, slot))
        return;
    ClientObjectHost::Get().PushViewOverride();
    const ImplantSlots* implants = avatar->GetImplants();
    m_darkLightRange = implants != nullptr ? implants->GetEffectData(slot, kDarklightRangeValue) : 0.0f;
    SetFlag8(true);
}

void ClientAvatar::EndDarklightView()
{
    SetFlag8(false);
    m_darkLightRange = 0.0f;
    ClientObjectHost::Get().PopViewOverride();
    // The cloaked soldiers the view showed go back to unseen.
    GameObjectManager* objects = GameObjectManager::Instance();
    if (objects == nullptr)
        return;
    for (GameObject* other : objects->GetObjectListOfType(kGameObjectTypeAvatar)) {
        ClientGameObject* client = other->mClientObject;
        if (other != GetGameObject() && client != nullptr && other->IsCloaking())
            client->SetOpacity(0, 0, 2, 1, true);
    }
}

int32_t ClientAvatar::GetTargetKindMask()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return 0;
    int32_t mask = avatar->GetAvatarArmor() != nullptr && avatar->GetArmorType() == Avatar::kArmorHeavy ? 3 : 1;
    if (HasEffectFlag(AvatarFlags::kEffectAbilityActive | AvatarFlags::kEffectPersonalShield))
        mask |= 4;
    return mask;
}

bool ClientAvatar::CanUseHeldItem(std::string& messageKey)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return false;
    if (avatar->GetEquipmentLockRemaining() > 0.0f) {
        messageKey = "@nouse_equipmentlock";
        return false;
    }
    const AvatarArmor* armor = avatar->GetAvatarArmor();
    if (armor != nullptr && avatar->GetArmorType() == Avatar::kArmorHeavy) {
        const float walk = armor->GetWalkForwardSpeed();
        const float limit = walk + (avatar->GetRunSpeed() - walk) * kHeavyUseRunShare;
        const Vector3d& velocity = avatar->mVelocity;
        if (velocity.x * velocity.x + velocity.y * velocity.y > limit * limit) {
            messageKey = "@nouse_heavyrunmode";
            return false;
        }
    }
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* held = avatar->GetHeldObject();
    if (held != nullptr && held->IsKindOf(kGameObjectTypeWeapon)) {
        auto* weapon = static_cast<Weapon*>(held);
        const WeaponProperties* properties = weapon->mWeaponProperties;
        // Only knives work under water: the point of the weapon's first mesh below the surface stops it.
        if (properties == nullptr || !properties->HasWeaponFlag(WeaponProperties::kFlagIsAKnife)) {
            Vector3d point;
            float surface = 0.0f;
            bool lava = false;
            ClientGameObject* client = held->mClientObject;
            EngineHandle* mesh = client != nullptr ? client->GetMeshSequence(0) : nullptr;
            if (mesh != nullptr && host.GetEngine().GetBonePos(mesh, 0, point) &&
                WaterHeightManager::Instance().GetWaterInfoAt(point.x, point.y, surface, lava) &&
                point.z < surface) {
                messageKey = "@nouse_inwater";
                return false;
            }
        }
        if (IsLocalPlayer()) {
            if (!weapon->CanUseOn(host.GetUseTarget()))
                return false;
            // No weapon of ours is made for a place the definitions forbid.
            if (HasStateFlag(AvatarFlags::kStateInvalidPosition)) {
                messageKey = "@nouse_invalidposition";
                return false;
            }
        }
    }
    if (IsLocalPlayer()) {
        HUD* hud = host.GetHud();
        if (hud != nullptr && hud->HasOpenPane())
            return false;
    }
    return avatar->CanUseHeldObject(messageKey);
}

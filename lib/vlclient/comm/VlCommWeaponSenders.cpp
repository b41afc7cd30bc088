// The typed senders of weapons, projectiles and hits, with the training grief warning of friendly hits.
#include "vlclient/comm/VlComm.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Projectile.h"
#include "messages/CombatReportMessages.h"
#include "messages/DeployObjectMessage.h"
#include "messages/HitMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/WeaponMessages.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"

namespace {

// Spawn points, spawn players and warp zones can be hit by anyone without a warning.
bool IsHitExempt(const GameObject& target)
{
    // Any one of the three kinds is enough to suppress the warning. This affects only
    // WarnOfFriendlyHit; the hit itself is still sent.
    return target.IsKindOf(kGameObjectTypeSpawnPoint) || target.IsKindOf(kGameObjectTypeSpawnPlayer) ||
           target.IsKindOf(kGameObjectTypeWarpZone);
}

// Gives 0 both for a null object and for one without a game object, so SendAIDamage can be called
// when either party is missing.
uint16_t GameObjectGuid(ClientGameObject* object)
{
    GameObject* game = object ? object->GetGameObject() : nullptr;
    return game ? game->GetGuid() : 0;
}

} // namespace

// Called first by SendHit, SendSplashHit and SendLash. It only ever shows the warning, never hides
// it, and has no say in whether the hit is sent.
void VlComm::WarnOfFriendlyHit(const GameObject* target, const GameObject* source)
{
    // The null test on target must stay ahead of IsHitExempt, which takes a reference.
    if (!target || IsHitExempt(*target) || !source)
        return;
    // One side in training is enough to go on; only when neither is does the check end here.
    if (!target->IsTraining() && !source->IsTraining())
        return;
    // The hit is reported all the same: the warning only tells the trainee.
    if (target->mEmpire == source->mEmpire && m_targets.hud)
        m_targets.hud->SetGriefWarningVisible(true);
}

void VlComm::SendWeaponFire(const MessageObject& weapon, const MessageProjectile& projectile)
{
    // The stamp counts from the start of the zone and is 0 while no clock is set.
    WeaponFireMessage message(TimeStamp(), weapon, projectile);
    Send(message, true);
}

void VlComm::SendWeaponDryFire(const MessageObject& weapon)
{
    WeaponDryFireMessage message(weapon);
    Send(message, true);
}

void VlComm::SendWeaponJammed(const MessageObject& weapon)
{
    WeaponJammedMessage message(weapon);
    Send(message, true);
}

void VlComm::SendWeaponDelayFire(const MessageObject& weapon)
{
    // Stamped like SendWeaponFire, whereas dry fire and jams carry the weapon alone.
    WeaponDelayFireMessage message(TimeStamp(), weapon);
    Send(message, true);
}

void VlComm::SendChangeFireState(const MessageObject& weapon)
{
    ChangeFireStateMessage message(weapon);
    Send(message, true);
}

void VlComm::SendChangeFireMode(uint16_t weaponGuid, int32_t mode)
{
    // Sent with false, as is the ammo type change, while the fire state above uses true.
    ChangeFireModeMessage message(weaponGuid, mode);
    Send(message, false);
}

void VlComm::SendChangeAmmoType(uint16_t weaponGuid)
{
    // The second argument is fixed to 0, so the caller cannot name an ammo type here.
    ChangeAmmoTypeMessage message(weaponGuid, 0);
    Send(message, false);
}

void VlComm::SendReload(uint16_t weaponGuid)
{
    // The server fills the magazine from the first slot it finds.
    ReloadMessage message(weaponGuid, 0, -1);
    Send(message, true);
}

void VlComm::SendProjectileState(uint16_t projectileGuid, const MessageVector& position,
                                 const MessageAngles& orientation, const MessageVector& velocity,
                                 int32_t mode, bool hit, uint16_t hitGuid)
{
    // The velocity goes before the orientation in the constructor, the reverse of this method's
    // parameters.
    ProjectileStateMessage message(projectileGuid, position, velocity, orientation, mode, hit, hitGuid);
    Send(message, false);
}

// Can send two messages: first a notice when both sides are known and the target is an avatar,
// then the hit itself in every case, even with a null target.
void VlComm::SendHit(GameObject* source, GameObject* target, const MessageObject& weapon,
                     const MessageVector& hitLocation)
{
    WarnOfFriendlyHit(target, source);
    // Both pointers are needed because the notice takes a guid from each.
    if (source && target && target->IsKindOf(kGameObjectTypeAvatar)) {
        HitNoticeMessage notice(source->GetGuid(), target->GetGuid());
        Send(notice, false);
    }
    // The weapon's own position goes in just ahead of the hit location; swapping the two would
    // reverse the shot.
    HitMessage message(TimeStamp(), target, weapon, weapon.GetPosition(), hitLocation);
    Send(message, true);
}

void VlComm::SendSplashHit(GameObject* target, const Projectile& projectile, const MessageVector& hitLocation)
{
    // A splash has no source argument, so the shooter is taken from the projectile.
    WarnOfFriendlyHit(target, projectile.GetShooterRoot());
    if (target && target->IsKindOf(kGameObjectTypeAvatar)) {
        // Names the projectile as the origin, where SendHit names the source object. The
        // projectile is a reference, so only the target needs a null test.
        HitNoticeMessage notice(projectile.GetGuid(), target->GetGuid());
        Send(notice, false);
    }
    SplashHitMessage message(TimeStamp(), target, projectile.AsMessageProjectile(), hitLocation);
    Send(message, true);
}

void VlComm::SendLash(GameObject* source, GameObject& target, const MessageObject& projectile,
                      const MessageVector& hitLocation)
{
    // The target is a reference and cannot be missing, but the source may be null, in which case
    // no warning is shown. A lash sends no hit notice.
    WarnOfFriendlyHit(&target, source);
    LashMessage message(TimeStamp(), source, target, projectile, hitLocation);
    Send(message, true);
}

void VlComm::SendAIDamage(ClientGameObject* target, ClientGameObject* attacker,
                          std::string_view projectileClass)
{
    // A missing target or attacker travels as guid 0. The class name is cut to kMaxProjectileClass
    // characters, and a shorter one passes whole.
    AIDamageMessage message(GameObjectGuid(target), GameObjectGuid(attacker),
                            projectileClass.substr(0, AIDamageMessage::kMaxProjectileClass), TimeStamp());
    Send(message, true);
}

void VlComm::SendDeployObject(const MessageObject* deployer, const MessageObject* item,
                              std::string_view className, const MessageVector& position,
                              const MessageAngles& orientation, uint32_t deployTime, bool flag,
                              uint32_t value1, uint32_t value2, float value3)
{
    // The deploy time is the caller's value, not a stamp taken here as in the hit senders.
    DeployObjectMessage message(deployer, item, className, position, orientation, deployTime, flag, value1,
                                value2, value3);
    Send(message, true);
}

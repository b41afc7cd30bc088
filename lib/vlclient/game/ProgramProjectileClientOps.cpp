// The client-side calls of a shot as the program answers them.
#include "vlclient/game/ProgramProjectileClientOps.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/TargetingStates.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientHandGrenade.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/objects/WeaponRole.h"

// Answers the questions of a shot from the concrete client classes, the first-person view, the
// object manager and the engine. Most calls narrow the object they are given with a checked cast
// or fetch a global instance, and fall back to a neutral answer or do nothing when that yields
// null. The only state kept here is the table of last launch times, written by SetLastLaunchTime
// and read by GetLastLaunchTime under the weapon's guid.
int32_t ProgramProjectileClientOps::GetSpawnPoint(const ProjectileProperties& projectileClass)
{
    const auto* client = dynamic_cast<const ClientProjectileProperties*>(&projectileClass);
    return client != nullptr ? client->spawnprojectileat : ClientProjectileProperties::kSpawnAtMuzzle;
}

bool ProgramProjectileClientOps::GetMuzzle(ClientGameObject& weapon, Vector3d& position, Matrix& rotation)
{
    // Without a weapon role the answer is false and position and rotation stay as the caller set
    // them.
    WeaponRole* role = weapon.AsWeapon();
    return role != nullptr && role->GetMuzzle(position, rotation);
}

bool ProgramProjectileClientOps::GetFirstPersonMuzzle(Vector3d& position, Matrix& rotation)
{
    VorlaneFirstPerson* view = VorlaneFirstPerson::Get();
    return view != nullptr && view->GetMuzzle(position, rotation);
}

float ProgramProjectileClientOps::GetThrowSpeed(ClientGameObject& grenade)
{
    auto* thrown = dynamic_cast<ClientHandGrenade*>(&grenade);
    // The -1 for an object that is not a hand grenade is the negative value that leaves the
    // projectile's initial velocity in force.
    return thrown != nullptr ? thrown->GetThrowSpeed() : -1.0f;
}

void ProgramProjectileClientOps::SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point)
{
    if (auto* client = dynamic_cast<ClientProjectile*>(&projectile))
        client->SetLaunchPoint(point);
}

void ProgramProjectileClientOps::ClearClientName(ClientGameObject& projectile)
{
    // No name is touched here: the call marks the client object as guided, and other objects are
    // left alone.
    if (auto* client = dynamic_cast<ClientProjectile*>(&projectile))
        client->MarkGuided();
}

void ProgramProjectileClientOps::Refresh(ClientGameObject& projectile)
{
    projectile.Refresh();
}

uint32_t ProgramProjectileClientOps::GetLastLaunchTime(ClientGameObject& weapon)
{
    // Uses find rather than the index operator, so asking about a weapon that has not fired adds
    // no entry.
    const auto entry = m_lastLaunchTimes.find(weapon.GetGuid());
    return entry != m_lastLaunchTimes.end() ? entry->second : 0;
}

void ProgramProjectileClientOps::SetLastLaunchTime(ClientGameObject& weapon, uint32_t milliseconds)
{
    m_lastLaunchTimes[weapon.GetGuid()] = milliseconds;
}

void ProgramProjectileClientOps::SetActionTimer(ClientGameObject& avatar, float seconds)
{
    // An object that is not a client avatar gets no hold.
    if (auto* client = dynamic_cast<ClientAvatar*>(&avatar))
        client->BeginTimedHold(seconds);
}

bool ProgramProjectileClientOps::IsMeleeBoosted(ClientGameObject& avatar)
{
    auto* client = dynamic_cast<ClientAvatar*>(&avatar);
    return client != nullptr && client->HasEffectFlag(AvatarFlags::kEffectMeleeBooster);
}

void ProgramProjectileClientOps::StartGuiding(ClientGameObject& avatar, GameObject& projectile)
{
    GameObjectManager* manager = GameObjectManager::Instance();
    if (manager == nullptr)
        return;
    // The avatar is the observer and the projectile the observed object; each of the three events
    // needs its own registration.
    for (const int32_t event : {kEventProjectileDetonated, kEventProjectileBounced, kEventObjectDeleted})
        manager->StartObservingObject(&avatar, &projectile, event);
}

float ProgramProjectileClientOps::GetTargetingValue(GameObject& shooter)
{
    // The cast below is unchecked, so it relies on the state under kStateAutoTargeting being a
    // GOS_IsAutoTargeting. A shooter without that state gets 0.
    const GameObjectState* state = shooter.mStates.GetState(kStateAutoTargeting);
    return state != nullptr ? static_cast<const GOS_IsAutoTargeting*>(state)->GetTuning().accuracy : 0.0f;
}

bool ProgramProjectileClientOps::HasLifetimeLimit(const ProjectileProperties& projectileClass)
{
    // Either condition is enough: an autolock class counts as limited even with a lifespan of 0.
    return projectileClass.lifespan > 0.0f ||
           projectileClass.HasProjectileFlag(ProjectileProperties::kFlagAutolock);
}

int32_t ProgramProjectileClientOps::GetLiveItemCount()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetEffectCount() : 0;
}

bool ProgramProjectileClientOps::IsSegmentVisible(const Vector3d& from, const Vector3d& to)
{
    Engine3d* engine = Engine3d::Get();
    // Without an engine each segment counts as visible, whereas the item count above falls back to
    // 0.
    return engine == nullptr || engine->IsSegmentInView(from, to);
}

// The client-side calls of a shot as a client object without weapon, projectile or avatar parts answers them.
#include "vlclient/game/ProjectileClientOps.h"

#include "game_objects/definitions/ClientProjectileProperties.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/objects/VorlaneFirstPerson.h"

// Answers part of a shot's client-side calls through the client object itself, checked casts and
// the first-person view. A failed cast gives the default spawn point or skips the call, and launch
// times are stored and looked up by the weapon's guid.
int32_t ProjectileClientOps::GetSpawnPoint(const ProjectileProperties& projectileClass)
{
    const auto* client = dynamic_cast<const ClientProjectileProperties*>(&projectileClass);
    return client != nullptr ? client->spawnprojectileat : ClientProjectileProperties::kSpawnAtMuzzle;
}

bool ProjectileClientOps::GetMuzzle(ClientGameObject& weapon, Vector3d& position, Matrix& rotation)
{
    // Asks the client object directly, with no step through a weapon role.
    return weapon.GetMuzzle(position, rotation);
}

bool ProjectileClientOps::GetFirstPersonMuzzle(Vector3d& position, Matrix& rotation)
{
    VorlaneFirstPerson* view = VorlaneFirstPerson::Get();
    // The null test comes first, so a missing view gives false without a call on it.
    return view != nullptr && view->GetMuzzle(position, rotation);
}

void ProjectileClientOps::SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point)
{
    if (auto* client = dynamic_cast<ClientProjectile*>(&projectile))
        client->SetLaunchPoint(point);
}

void ProjectileClientOps::ClearClientName(ClientGameObject& projectile)
{
    if (auto* client = dynamic_cast<ClientProjectile*>(&projectile))
        client->MarkGuided();
}

uint32_t ProjectileClientOps::GetLastLaunchTime(ClientGameObject& weapon)
{
    const auto entry = m_lastLaunchTimes.find(weapon.GetGuid());
    // A guid with no stored time reads as 0, and the lookup adds no entry.
    return entry != m_lastLaunchTimes.end() ? entry->second : 0;
}

void ProjectileClientOps::SetLastLaunchTime(ClientGameObject& weapon, uint32_t milliseconds)
{
    // Overwrites the earlier time, so one value is kept per guid.
    m_lastLaunchTimes[weapon.GetGuid()] = milliseconds;
}

bool ProjectileClientOps::HasLifetimeLimit(const ProjectileProperties& projectileClass)
{
    // A class with neither a positive lifespan nor the autolock flag has no limit.
    return projectileClass.lifespan > 0.0f ||
           projectileClass.HasProjectileFlag(ProjectileProperties::kFlagAutolock);
}

// What the game's projectile spawning asks of client weapons, projectiles and avatars beyond the client
// object's own calls, with the answers a client object without those parts gives.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <map>

class ClientGameObject;
class GameObject;
class ProjectileProperties;

// The client-side calls of a shot that the client weapon, projectile and avatar classes answer. The base
// answers for a client object that has none of them: projectiles leave from the muzzle, there is no
// first-person weapon model, a hand grenade is thrown at its projectile's own speed, the launch times are
// kept here by weapon guid, an AI shooter never guides its shots, and every remote shot is shown.
class ProjectileClientOps {
public:
    virtual ~ProjectileClientOps() = default;

    // Where projectiles of the class leave the weapon: 0 the eye, 1 the muzzle, 2 the muzzle aimed where
    // the eye looks (the client definition's "spawnprojectileat"; the muzzle without a client definition).
    virtual int32_t GetSpawnPoint(const ProjectileProperties& projectileClass);
    // The muzzle bone of the weapon's current fire mode, the weapon's several muzzles taken in turn; false
    // without a mesh or a bone.
    virtual bool GetMuzzle(ClientGameObject& weapon, Vector3d& position, Matrix& rotation);
    // The muzzle of the first-person view's weapon model; false while the view shows none.
    virtual bool GetFirstPersonMuzzle(Vector3d& position, Matrix& rotation);
    // A hand grenade's throw speed, which replaces its projectile's initial velocity; negative keeps that.
    virtual float GetThrowSpeed(ClientGameObject& /*grenade*/) { return -1.0f; }
    // The point the projectile's client object was launched from.
    virtual void SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point);
    // A new local projectile's client object is marked guided (its flight sound goes unless its class
    // guides or bounces).
    virtual void ClearClientName(ClientGameObject& projectile);
    // Set-up of a remote projectile's client object once its game object is placed.
    virtual void Refresh(ClientGameObject& /*projectile*/) {}
    // The clock's milliseconds of the weapon's last launch message; 0 before any.
    virtual uint32_t GetLastLaunchTime(ClientGameObject& weapon);
    virtual void SetLastLaunchTime(ClientGameObject& weapon, uint32_t milliseconds);
    // The avatar starts no other action for the seconds.
    virtual void SetActionTimer(ClientGameObject& /*avatar*/, float /*seconds*/) {}
    // The avatar's own flag byte (bit 2 marks the shots of its knife).
    virtual uint32_t GetAvatarFlagByte(ClientGameObject& /*avatar*/) { return 0; }
    // The avatar's client side of guiding its projectile: it follows the projectile's detonation, bounce and
    // deletion and steers by the class's guidance value.
    virtual void StartGuiding(ClientGameObject& /*avatar*/, GameObject& /*projectile*/) {}
    // How well an AI shooter aims (0 to 1): its shots home on the player with 50 times that in percent.
    virtual float GetTargetingValue(GameObject& /*shooter*/) { return 0.0f; }
    // Whether the class's client values limit a shot's life; shots without a limit are culled.
    virtual bool HasLifetimeLimit(const ProjectileProperties& projectileClass);
    // The engine's count of live items, and whether the segment can be seen from the camera.
    virtual int32_t GetLiveItemCount() { return 0; }
    virtual bool IsSegmentVisible(const Vector3d& /*from*/, const Vector3d& /*to*/) { return true; }

private:
    std::map<uint16_t, uint32_t> m_lastLaunchTimes;
};

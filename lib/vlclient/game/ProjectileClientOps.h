// What the game's projectile spawning asks of client weapons, projectiles and avatars beyond the client
// object's own calls.
#pragma once

#include <cstdint>

class ClientGameObject;
class GameObject;
class ProjectileProperties;
struct Matrix;
struct Vector3d;

// The client-side calls of a shot, which the program's projectile parts answer from the client weapon,
// projectile and avatar classes and the engine.
class ProjectileClientOps {
public:
    virtual ~ProjectileClientOps() = default;

    // Where projectiles of the class leave the weapon: 0 the eye, 1 the muzzle, 2 the muzzle aimed where
    // the eye looks (the client definition's "spawnprojectileat"; the muzzle without a client definition).
    virtual int32_t GetSpawnPoint(const ProjectileProperties& projectileClass) = 0;
    // The muzzle bone of the weapon's current fire mode, the weapon's several muzzles taken in turn; false
    // without a mesh or a bone.
    virtual bool GetMuzzle(ClientGameObject& weapon, Vector3d& position, Matrix& rotation) = 0;
    // The muzzle of the first-person view's weapon model; false while the view shows none.
    virtual bool GetFirstPersonMuzzle(Vector3d& position, Matrix& rotation) = 0;
    // A hand grenade's throw speed, which replaces its projectile's initial velocity; negative keeps that.
    virtual float GetThrowSpeed(ClientGameObject& grenade) = 0;
    // The point the projectile's client object was launched from.
    virtual void SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point) = 0;
    // A new local projectile's client object is marked guided (its flight sound goes unless its class
    // guides or bounces).
    virtual void ClearClientName(ClientGameObject& projectile) = 0;
    // Set-up of a remote projectile's client object once its game object is placed.
    virtual void Refresh(ClientGameObject& projectile) = 0;
    // The clock's milliseconds of the weapon's last launch message; 0 before any.
    virtual uint32_t GetLastLaunchTime(ClientGameObject& weapon) = 0;
    virtual void SetLastLaunchTime(ClientGameObject& weapon, uint32_t milliseconds) = 0;
    // The avatar starts no other action for the seconds.
    virtual void SetActionTimer(ClientGameObject& avatar, float seconds) = 0;
    // Whether the avatar's melee booster is on: its knife's shots hit as boosted ones.
    virtual bool IsMeleeBoosted(ClientGameObject& avatar) = 0;
    // The avatar's client side of guiding its projectile: it follows the projectile's detonation, bounce and
    // deletion, which end the guidance.
    virtual void StartGuiding(ClientGameObject& avatar, GameObject& projectile) = 0;
    // How well an AI shooter aims (0 to 1): its shots home on the player with 50 times that in percent.
    virtual float GetTargetingValue(GameObject& shooter) = 0;
    // Whether the class's client values limit a shot's life; shots without a limit are culled.
    virtual bool HasLifetimeLimit(const ProjectileProperties& projectileClass) = 0;
    // The engine's count of live items, and whether the segment can be seen from the camera.
    virtual int32_t GetLiveItemCount() = 0;
    virtual bool IsSegmentVisible(const Vector3d& from, const Vector3d& to) = 0;
};

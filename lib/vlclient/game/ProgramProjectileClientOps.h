// The program's answers to the client-side calls of a shot: the client weapon, projectile and avatar
// classes, the first-person view and the engine.
#pragma once

#include "vlclient/game/ProjectileClientOps.h"

#include <map>

// What the game controller's projectile spawning uses unless a test hands it other parts.
class ProgramProjectileClientOps : public ProjectileClientOps {
public:
    int32_t GetSpawnPoint(const ProjectileProperties& projectileClass) override;
    bool GetMuzzle(ClientGameObject& weapon, Vector3d& position, Matrix& rotation) override;
    bool GetFirstPersonMuzzle(Vector3d& position, Matrix& rotation) override;
    float GetThrowSpeed(ClientGameObject& grenade) override;
    void SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point) override;
    void ClearClientName(ClientGameObject& projectile) override;
    void Refresh(ClientGameObject& projectile) override;
    uint32_t GetLastLaunchTime(ClientGameObject& weapon) override;
    void SetLastLaunchTime(ClientGameObject& weapon, uint32_t milliseconds) override;
    void SetActionTimer(ClientGameObject& avatar, float seconds) override;
    bool IsMeleeBoosted(ClientGameObject& avatar) override;
    void StartGuiding(ClientGameObject& avatar, GameObject& projectile) override;
    float GetTargetingValue(GameObject& shooter) override;
    bool HasLifetimeLimit(const ProjectileProperties& projectileClass) override;
    int32_t GetLiveItemCount() override;
    bool IsSegmentVisible(const Vector3d& from, const Vector3d& to) override;

private:
    std::map<uint16_t, uint32_t> m_lastLaunchTimes;
};

// The crosshair's queries answered by the client object manager and the client objects themselves.
#pragma once

#include "vlclient/game/CrosshairObjectQueries.h"

class ClientGameObjectManager;

class ClientCrosshairQueries final : public CrosshairObjectQueries {
public:
    explicit ClientCrosshairQueries(ClientGameObjectManager& objects) : m_objects(objects) {}

    // The manager's cone query over every kind of sphere pack.
    void FindObjectsInCone(const Vector3d& position, const EulerAngles16& angles, float halfAngleDegrees,
                           float range, std::vector<ClientGameObject*>& out) override;
    float GetMaxInspectDistance(ClientGameObject& object) override;
    bool IsNameVisible(ClientGameObject& object) override;
    // The object's time stamp, which its network behaviour sets when a state arrives.
    uint32_t GetStateTimeMs(ClientGameObject& object) override;

private:
    ClientGameObjectManager& m_objects;
};

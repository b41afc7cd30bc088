// The crosshair's queries over the client object manager and the client objects.
#include "vlclient/game/ClientCrosshairQueries.h"

#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

namespace {

// A type mask of 0 takes every kind of sphere pack.
constexpr uint32_t kAllTypes = 0;

} // namespace

void ClientCrosshairQueries::FindObjectsInCone(const Vector3d& position, const EulerAngles16& angles,
                                               float halfAngleDegrees, float range,
                                               std::vector<ClientGameObject*>& out)
{
    m_objects.FindObjectsInCone(position, angles, halfAngleDegrees, range, out, kAllTypes);
}

float ClientCrosshairQueries::GetMaxInspectDistance(ClientGameObject& object)
{
    return object.GetMaxInspectDistance();
}

bool ClientCrosshairQueries::IsNameVisible(ClientGameObject& object)
{
    return object.IsNameVisible();
}

uint32_t ClientCrosshairQueries::GetStateTimeMs(ClientGameObject& object)
{
    return object.GetTimeStamp();
}

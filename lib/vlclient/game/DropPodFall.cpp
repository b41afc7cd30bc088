// The server's drop-pod launch handed to the pod it names.
#include "vlclient/game/DropPodFall.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/DropPodMessages.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cmath>

namespace {

// Turns a launch message into one StartFreeFall call on the pod's client object. The message's
// vectors and angle triples become Vector3d values, and the velocity is cut down to its direction,
// so its speed is not passed on.
Vector3d FallVector(const MessageVector& v) { return {v.x, v.y, v.z}; }

Vector3d FallAngles(const MessageAngles& a)
{
    return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
}

} // namespace

void StartDropPodFall(GameObject* pod, const DropPodFreeFallingMessage& message)
{
    if (pod == nullptr || !pod->IsKindOf(kGameObjectTypeFlightVehicle) || pod->mClientObject == nullptr)
        return;
    Vector3d direction = FallVector(message.GetVelocity());
    // Squares in double, since a component of 1e20 would overflow a float when squared.
    const double length = std::sqrt(static_cast<double>(direction.x) * direction.x +
                                    static_cast<double>(direction.y) * direction.y +
                                    static_cast<double>(direction.z) * direction.z);
    // A zero or non-finite length skips the division and leaves the vector as sent. Otherwise (3,
    // 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (length > 0.0 && std::isfinite(length))
        direction = {static_cast<float>(direction.x / length), static_cast<float>(direction.y / length),
                     static_cast<float>(direction.z / length)};
    pod->mClientObject->StartFreeFall(direction, FallVector(message.GetDropPosition()),
                                      FallVector(message.GetCamPosition()), FallAngles(message.GetCamRotation()),
                                      FallAngles(message.GetFreefallRotation()));
}

// What the game controller's player actions ask of client avatars and other client objects: the client
// objects' own reactions to actions.
#pragma once

#include "vlclient/objects/AvatarActionRecord.h"

#include <cstdint>

class CargoMountZone;
class ClientGameObject;
class GameObject;

// The game controller reaches these operations through its parts. Each takes the client object it concerns.
class ClientAvatarActions {
public:
    virtual ~ClientAvatarActions() = default;

    // The avatar starts hacking the target with its held tool.
    virtual void StartHack(ClientGameObject& avatar, ClientGameObject& target) = 0;
    // A capture terminal placed with the map hears that a hack on it started, or that the server's result
    // of it came.
    virtual void OnActionStart(ClientGameObject& target) = 0;
    virtual void OnActionEnd(ClientGameObject& target) = 0;
    // The object's burst effect: the effect and 3D sound of its class.
    virtual void PlayBurstEffect(ClientGameObject& object) = 0;
    // A vehicle creation pad's activation.
    virtual void ActivatePad(ClientGameObject& pad) = 0;
    // Whether the carrier's cargo zone takes a vehicle of the cargo's class.
    virtual bool AcceptsCargo(ClientGameObject& carrier, const CargoMountZone& zone, GameObject& cargo) = 0;
};

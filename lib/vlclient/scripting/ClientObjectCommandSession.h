// What the client-object console commands reach of the game session: the offline flag, the inspected object,
// the server's object deletion and the ground height.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class GameObject;

// The commands ask Get() on every use. The program's session reads the game controller and the map query;
// tests install their own for their lifetime.
class ClientObjectCommandSession {
public:
    virtual ~ClientObjectCommandSession() = default;

    // The installed session, else the program's.
    static ClientObjectCommandSession& Get();
    // Replaces the program's session until Install(nullptr).
    static void Install(ClientObjectCommandSession* session);

    // Set from start-up until a login connection opens; the commands run only while it is set.
    virtual bool IsOffline() = 0;
    // The game object of the object the player inspects, or null.
    virtual GameObject* GetInspectedObject() = 0;
    // Deletes the object of the guid as a delete message from the server would.
    virtual void DeleteAsServer(uint16_t guid) = 0;
    // The ground height under the point's x and y; 0 when nothing is hit.
    virtual float GroundHeightAt(const Vector3d& point) = 0;
};

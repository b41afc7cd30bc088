// The per-frame behaviour component that a client object carries: server-fed or input-fed.
#pragma once

class ClientGameObject;
class GameMessage;

// Owned by its client object, which steps it once per frame and replaces it when control moves between the
// server and the local player. Server-fed behaviours follow the object's state messages; input-fed ones move
// the object from the player's input and the physics.
class Behavior {
public:
    virtual ~Behavior() = default;

    // The client object the behaviour moves; set by the owner when it attaches the behaviour.
    virtual void SetOwner(ClientGameObject* owner) { m_owner = owner; }
    ClientGameObject* GetOwner() const { return m_owner; }
    // Takes the owner's present state as the starting point.
    virtual void Reset() {}
    // One step of the frame's time in seconds; the owner does not use the answer.
    virtual bool Update(float seconds) = 0;
    // One state message of the owner's kind from the server.
    virtual void ProcessStatePacket(GameMessage& message) = 0;
    // The behaviour stops moving its owner, and moves it again.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Whether the local player's input drives the owner (else the server's state messages do).
    virtual bool IsLocallyControlled() = 0;

private:
    ClientGameObject* m_owner = nullptr;
};

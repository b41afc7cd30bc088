// The per-frame behaviour component that a client object carries: network-driven or locally controlled.
#pragma once

class ClientGameObject;

// Owned by its client object, which steps it once per frame and replaces it when control moves between the
// network and the local player. The concrete behaviours are the avatar's, vehicles' and projectiles' own.
class Behavior {
public:
    virtual ~Behavior() = default;

    // The client object the behaviour moves.
    virtual void SetOwner(ClientGameObject* owner) { m_owner = owner; }
    ClientGameObject* GetOwner() const { return m_owner; }
    // One step of the frame's time in seconds.
    virtual void Update(float seconds) = 0;
    // Whether the local player's input drives the owner (else the server's state messages do).
    virtual bool IsLocallyControlled() = 0;

private:
    ClientGameObject* m_owner = nullptr;
};

// The client object of a warpgate: its pulsing body and coloured dome, its barrier, the local player's range
// flag, and whether the gate blocks the player.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

class ClientBarrier;
class GameObject;

class ClientWarpgate : public ClientMapObject {
public:
    // Within this distance of the gate the player is near it; in a vehicle the vehicle's radius is added.
    static constexpr float kRange = 232.0f;

    using ClientMapObject::ClientMapObject;

    // Watches for the player's object to change (event 0), takes the player there is now, then the base.
    bool Initialize() override;
    // Event 0: the player changes (the old one leaves the range); 15: the dome takes the empire's colour;
    // the barrier or player deleted (22): forgotten. After every event the blocking is decided again.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    using ClientGameObject::Update;
    // The player's range test, the gate's barrier on the first update, then the base update.
    void Update(float seconds) override;
    bool WantsUpdate() override { return true; }
    bool HasMeshSequence() override { return true; }
    // One effect package per mesh sequence, then the first package's "pulse".
    void OnMeshSequencesChanged() override;

    // Whether the gate blocks the player: with no player, or for a player of another empire out of range of
    // a gate that has an empire. Contacts with the gate answer with its inverse.
    bool IsBlocking() const { return m_blocking; }
    bool IsPlayerInRange() const { return m_inRange; }
    ClientBarrier* GetGateBarrier() const { return m_gateBarrier; }
    GameObject* GetPlayer() const { return m_player; }

private:
    void SetPlayer(GameObject* player);
    void ColourDome();
    // Whether the player is out of range of a gate whose empire (not none) is not the player's.
    bool IsForeignOutOfRange();
    void CheckRange();
    void CreateGateBarrier();

    GameObject* m_player = nullptr;
    bool m_inRange = false;
    bool m_blocking = false;
    bool m_barrierPending = true;
    ClientBarrier* m_gateBarrier = nullptr;
    GameObject* m_gateBarrierObject = nullptr;
    EngineHandle* m_dome = nullptr;
};

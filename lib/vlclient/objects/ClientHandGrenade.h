// The client side of a hand grenade: a weapon whose throw gets faster the longer the throw key is held.
#pragma once

#include "vlclient/objects/ClientWeapon.h"

#include <cstdint>

class ClientHandGrenade : public ClientWeapon {
public:
    ClientHandGrenade(GameObject* generic, ClientGameObjectProperties* record);
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    // The throw speed for a key held from the throw start to now (timer milliseconds): from the minimum
    // to the maximum velocity over the definition's full throw duration; the maximum when that duration
    // is 0.
    void ComputeThrowSpeed(uint32_t now);
    float GetThrowSpeed() const { return m_throwSpeed; }
    // When the throw key went down (timer milliseconds); the avatar's input sets it.
    void SetThrowStart(uint32_t start) { m_throwStart = start; }
    uint32_t GetThrowStart() const { return m_throwStart; }

private:
    float m_throwSpeed = 0.0f;
    uint32_t m_throwStart = 0;
};

// The hand grenade's throw speed by how long the throw key was held.
#include "vlclient/objects/ClientHandGrenade.h"

#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/model/Weapon.h"

#include <algorithm>

ClientHandGrenade::ClientHandGrenade(GameObject* generic, ClientGameObjectProperties* record)
    : ClientWeapon(generic, record)
{
}

ClientGameObject* ClientHandGrenade::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientHandGrenade(generic, record);
}

void ClientHandGrenade::ComputeThrowSpeed(uint32_t now)
{
    const Weapon* weapon = GetWeapon();
    const ClientWeaponProperties* definition = GetWeaponDefinition();
    if (weapon == nullptr || definition == nullptr)
        return;
    const float slowest = weapon->mWeaponProperties->grenade_minimum_velocity;
    const float fastest = weapon->mWeaponProperties->grenade_maximum_velocity;
    const uint32_t full = definition->grenade_full_throw_duration;
    // Without a duration to build up over, every throw is a full one.
    if (full == 0) {
        m_throwSpeed = fastest;
        return;
    }
    const uint32_t held = std::min(full, now - m_throwStart);
    m_throwSpeed = slowest + (fastest - slowest) / static_cast<float>(full) * static_cast<float>(held);
}

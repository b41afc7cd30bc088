// What the HUD asks of the client object of a player's avatar: its experience events.
#pragma once

#include <cstdint>

// The avatar's client class derives from it beside ClientGameObject; the HUD finds it from the player's
// client object and does nothing for an object that is not one.
class ClientAvatar {
public:
    virtual ~ClientAvatar() = default;
    // Raises the named experience event ("xpe_overhead_map" and the like); its result, 0 when not raised.
    virtual int32_t TriggerXpEvent(const char* name) = 0;
};

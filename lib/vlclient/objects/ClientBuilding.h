// What the world asks of a building's client object: its interior lighting state.
#pragma once

#include <cstdint>

class ClientBuilding {
public:
    virtual ~ClientBuilding() = default;
    // 1 normal, 2 hacked, 3 offline; any other value takes the state from the building (hacked while a
    // hacking empire is set, offline while its power is off, else normal).
    virtual void SetLightingState(int32_t state) = 0;
};

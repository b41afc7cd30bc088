// A storm cell placed in one zone: its position as a fraction of the zone's overview rectangle.
#pragma once

#include <cstdint>

// A zone is 8192 x 8192 world units; (u, v) is the world point (u x 8192, 8192 - v x 8192). The radius byte
// r stands for r / 255 x 2500 world units, the intensity byte i for i / 255.
struct ZoneStorm {
    float u = 0.0f;
    float v = 0.0f;
    uint8_t intensity = 0;
    uint8_t radius = 0;
};

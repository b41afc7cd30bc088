// The process-wide word of debug switches that subsystems test before writing their developer traces.
#pragma once

#include <cstdint>

class DebugFlags {
public:
    // Draws every physics instance's collision zone in the physics step.
    static constexpr uint32_t kPhysicsZones = 0x2;
    // The physics trace, the physics log file and the physics instance report.
    static constexpr uint32_t kPhysicsTrace = 0x8000000;

    static uint32_t Get();
    static void Set(uint32_t word);
    // True when any bit of the mask is set.
    static bool Any(uint32_t mask) { return (Get() & mask) != 0; }
};

// One named marker in the world: its flags, colour and position, and the engine objects that show it.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

struct Waypoint {
    // Flag bits.
    static constexpr int32_t kEmpireNc = 0x1;
    static constexpr int32_t kEmpireVs = 0x2;
    static constexpr int32_t kEmpireTr = 0x4;
    static constexpr int32_t kSquad = 0x8;
    static constexpr int32_t kHelp = 0x10;
    static constexpr int32_t kInside = 0x20;
    static constexpr int32_t kNumberOne = 0x40; // "one" .. "five": 0x40 << 0..4
    static constexpr int32_t kCreatorColour = 0x800;
    static constexpr int32_t kEndsDecals = 0x40000000;

    InternedName name;
    int32_t flags = 0;
    uint32_t colour = 0; // 0x00RRGGBB
    Vector3d position;
    EffectHandle farEffect;
    EngineHandle* marker = nullptr;
    EngineHandle* markerAnimation = nullptr;
    EngineHandle* numberIcon = nullptr;
    // Only with kEndsDecals: the decals ended with the waypoint.
    InternedName decalName{"null"};
    Vector3d decalPosition;
};

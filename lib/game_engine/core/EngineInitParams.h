// The start-up record the program hands to the engine's constructor.
#pragma once

#include "game_engine/core/MyMem.h"

#include <cstddef>
#include <cstdint>

class EngineHost;
class NameTable;

// Filled by the program entry and passed by value. The defaults are the values the program gives, but for
// the host and the uber mesh, which it sets itself.
struct EngineInitParams {
    // The program's interned-name table; engine and game share it (null: the process-wide table).
    NameTable* nameTable = nullptr;
    // The application's file and error services, or null.
    EngineHost* host = nullptr;
    // The ray-trace queues' capacities (high, normal, low priority), then the rays each processes per
    // frame; passed in this order to the ray-trace factory.
    int32_t raytraceLimits[6] = {64, 256, 256, 32, 32, 8};
    // The uber mesh to load, or null for none.
    const char* uberMeshName = nullptr;
    // Bytes of the memory manager's arena.
    size_t arenaSize = MyMem::kDefaultArenaSize;
    // The capacities of the memory manager's fixed pools; null for the engine's own. Tests pass small ones.
    const MyMem::PoolCapacities* poolCapacities = nullptr;
};

// The per-instance state of a placed mesh system with a portal system: one mesh state per item.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class MeshState;

// Placeholder until mesh states land: the mesh-state entries that the world quadtree hands out. The entry
// array is the state's mesh-state block.
class PortalSystemState {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalsystemstate;

    int32_t meshStateCount = 0;
    MeshState** meshStates = nullptr;
};

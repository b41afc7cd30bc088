// One drawable section of a mesh.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the mesh subsystem lands: the defaults of the pool's storage.
class MeshSection {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsection;

    const char* name = "null";
    const char* materialName = "null";
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

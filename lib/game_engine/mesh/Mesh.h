// A mesh of a mesh system: named sections of geometry.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the mesh subsystem lands: the defaults of the pool's storage.
class Mesh {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Mesh;

    const char* name = "null";
    const char* parentName = "null";
    int32_t sectionCount = 0;
};

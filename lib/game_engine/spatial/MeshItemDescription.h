// What the mesh system's item entry hands its portal system for one placed mesh item.
#pragma once

#include "game_engine/core/Matrix.h"

#include <cstdint>

struct MeshItemDescription {
    const char* name = "";
    const char* baseName = "";
    const char* nodeParent = "";
    int32_t materialCount = 0;
    const char* const* materials = nullptr;
    Matrix matrix;
};

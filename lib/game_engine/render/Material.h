// A material of the renderer, as the game and the memory manager see it.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

// Placeholder until the renderer lands: the pool's default record and the name the material report prints.
class Material {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Material;

    Material() : handle{this, EHT_MATERIAL} {}
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    EngineHandle handle;
    const char* name = "null";
};

// A texture of the renderer, as the game and the memory manager see it.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

// Placeholder until the renderer lands: the defaults of the pool's storage (three names "null", the embedded
// handle naming the texture itself) and the names the texture report prints.
class Texture {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texture;

    Texture() : handle{this, EHT_TEXTURE} {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    EngineHandle handle;
    const char* name = "null";
    const char* fileName = "null";
    const char* thirdName = "null";
};

// The vertex and index memory a sprite pipeline lends one batch: 6,144 indices, 4,096 sprite vertices.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/SpriteVertex.h"

#include <cstdint>

struct SpriteBlock {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Spritebuffer;
    using Vertex = SpriteVertex;
    static constexpr int kIndexCapacity = 6144;
    static constexpr int kVertexCapacity = 4096;
    static constexpr int kVertexLimit = 4092; // one quad short of the end

    uint16_t indices[kIndexCapacity];
    SpriteVertex vertices[kVertexCapacity];
};

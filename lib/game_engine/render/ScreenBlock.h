// The vertex and index memory a screen pipeline lends one batch: 1,536 indices, 1,024 screen vertices.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/ScreenVertex.h"

#include <cstdint>

struct ScreenBlock {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Screenbuffer;
    using Vertex = ScreenVertex;
    static constexpr int kIndexCapacity = 1536;
    static constexpr int kVertexCapacity = 1024;
    static constexpr int kVertexLimit = 1008; // two clipped polygons short of the end

    uint16_t indices[kIndexCapacity];
    ScreenVertex vertices[kVertexCapacity];
};

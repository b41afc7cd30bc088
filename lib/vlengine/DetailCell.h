// One slot of the detail-object display: a 10 x 10-unit ground cell held with its fade, bounds, flora and the
// engine vertex buffers of its tufts and meshes.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;
class FloraDefinition;
class WorldEngine;

struct DetailCell {
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kFadingOut = 2;
    static constexpr int32_t kNeverHeld = -1000000;

    // Frees the slot: cell (-1, -1), no stamp, no fade, both vertex buffers released.
    void Clear(WorldEngine* engine);
    // Advances the fade by dt; false when the cell has faded out (and stops fading).
    bool Fade(float dt);
    void ResetBounds();

    int32_t flags = 0;
    int32_t cellX = kNeverHeld;
    int32_t cellY = kNeverHeld;
    bool hasTufts = false;
    float bounds[6] = {1.0e9f, 1.0e9f, 1.0e9f, -1.0e9f, -1.0e9f, -1.0e9f};
    EngineHandle* tuftBuffer = nullptr;
    bool rebuild = true;
    FloraDefinition* flora = nullptr;
    FloraDefinition* meshFlora = nullptr;
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float centreX = 0.0f;
    float centreY = 0.0f;
    float fade = 0.0f;
    int32_t stamp = -1;
    EngineHandle* meshMaterial = nullptr;
    EngineHandle* meshBuffer = nullptr;
    int32_t meshVertexCount = 0;
    bool visible = false;
    uint32_t colour = 0xFFFFFFFFu;
};

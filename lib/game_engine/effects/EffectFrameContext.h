// What one update of an effect instance carries from instruction to instruction.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectRenderItem.h"

struct EffectLayerState;
struct Matrix;

// Lives on the stack for one update.
struct EffectFrameContext {
    Vector3d camera;
    float frameTime = 0.0f; // the caller's frame time times the instance's time scale
    bool alive = true;
    // The instance ends with this update (it expired before it, or died of a contact or rest): it runs once
    // more to draw, but its emitters make no more children, so nothing it scheduled outlives it.
    bool ending = false;
    bool firstRun = false;
    const Matrix* boneMatrix = nullptr;
    // The layer being built; null past the instance's last layer state.
    EffectLayerState* layer = nullptr;
    int32_t layerIndex = 0;
    EffectRenderItem item;
    float rampStart = 0.0f; // start of the next colour ramp step
    float rampTime = 0.0f;  // the time at which colour ramps are evaluated
};

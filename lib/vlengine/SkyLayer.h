// One layer of the sky dome: a mesh system drawn around the eye, or an effect (the sun, a glow) drawn at it.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/Matrix.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

struct SkyLayer {
    SkyLayer() { transform.SetIdentity(); }

    InternedName name{"null"};
    EngineHandle* mesh = nullptr;
    EffectHandle effect;
    Matrix transform;
    // 0..9, from the property "layer1" .. "layer10" the layer came from.
    int32_t index = 0;
    // "skydome20" turns with the time of day; "thesun" fades in the evening (both names without case).
    bool isRotatingSky = false;
    bool isSun = false;
    int32_t angles[3] = {0, 0, 0};
};

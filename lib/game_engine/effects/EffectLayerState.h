// The state one drawn layer of a running effect keeps from frame to frame.
#pragma once

#include <cstdint>

class PointTrail;

// Eight per instance; the interpreter works on the one of the layer being built.
struct EffectLayerState {
    enum Flags : uint32_t {
        kEndFadeSetUp = 0x1,
        kEndFadeRunning = 0x2,
        kFrameAnimationSetUp = 0x40,
        kMaterialFramesSetUp = 0x80,
        kDead = 0x100,
        kPointTrailCreated = 0x200,
    };

    uint32_t flags = 0;
    float fadeStart = 0.0f;
    float fadeRate = 0.0f;
    int32_t frameCount = 0;
    float frameRate = 0.0f;
    int32_t frameIndex = 0;
    PointTrail* pointTrail = nullptr; // taken from the memory manager by the layer's first ef_point_trail
};

// The description of one effect layer being built by the interpreter, and its drawing.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class Material;
class MeshSystem;
struct EffectFrameContext;
struct EffectLayerState;
struct Matrix;

// Instructions fill it in before each ef_layer draws it. The value pointers point into the instance's op
// stream, so that change instructions move the values in place from frame to frame; they, the material and
// the mesh keep what the latest instruction of the update stored, while the flags, frame, colour and sizes
// start again for every layer.
struct EffectRenderItem {
    enum Flags : uint32_t {
        kMaterial = 0x1,
        kMesh = 0x2,
        kSize = 0x4,
        kWidth = 0x8,
        kAngle = 0x10,
        kOrientToMotion = 0x20,
        kPointPair = 0x40,
        kPointPair2 = 0x80,
        kFadeHeadOn = 0x100,
        kFadeSide = 0x200,
        kOrientation = 0x400,
        kScale = 0x800,
        kCentered = 0x1000,
        kSizeX = 0x2000,
        kSizeY = 0x4000,
        kLayerOffset = 0x20000,
        kAlignWorld = 0x80000,
    };

    // What starts again for every layer.
    void ResetLayer()
    {
        flags = 0;
        frameIndex = -1;
        colour = 0xFFFFFFFF;
        sizeX = 1.0f;
        sizeY = 1.0f;
    }

    // Draws the layer at the point, in the frame of the transform when there is one: sprites, streaks,
    // beams, quads and trails into the renderer's effect batches, meshes through the mesh queue. Nothing for
    // a dead layer or without material and mesh, and no mesh during trail decay (instance flags).
    void Draw(const Matrix* transform, const Vector3d& point, EffectFrameContext& context,
              const Matrix* rotation, EffectLayerState& layer, float frameTime, uint32_t instanceFlags);

    uint32_t flags = 0;
    Material* material = nullptr;
    MeshSystem* mesh = nullptr;
    int32_t frameIndex = -1;
    uint32_t colour = 0xFFFFFFFF;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
    float* size = nullptr;
    float* width = nullptr;
    float* angle = nullptr;       // engine angle units
    float* pointPair = nullptr;   // three floats
    float* pointPair2 = nullptr;  // three floats
    float* layerOffset = nullptr; // three floats
    float* orientation = nullptr; // three radians
    float* scale = nullptr;       // three floats
    Vector3d motionDirection;
};

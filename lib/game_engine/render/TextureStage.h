// A texture-stage record (the whole fixed-function state of one stage) and its texture-coordinate animation.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class Device;
}
class CustomMaterial;
class Material;

// Scrolling, rotation about a centre and a fixed matrix, computed at most once per engine frame and shared
// by every material whose stage uses the record.
struct TexGen {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texgen;

    enum Flags : uint32_t {
        kScroll = 0x1,
        kFixedMatrix = 0x2,
        kRotate = 0x4,
    };

    TexGen();

    // The texture matrix for the frame: advanced by the renderer's frame time when the frame differs from
    // the last computed one. A fixed matrix alone is returned as it is.
    const Matrix* Compute(int32_t frame);

    uint32_t genFlags = 0;
    int32_t lastFrame = -1; // -1 forces the next computation
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float speedU = 0.0f; // texture units per second
    float speedV = 0.0f;
    float rotateRate = 0.0f; // radians per second
    float centerU = 0.0f;
    float centerV = 0.0f;
    float angle = 0.0f; // radians
    Matrix result;
    Matrix fixedMatrix;
};

// The values are the graphics device's texture-stage state values. Records are shared by name: a stage of a
// material refers to one, and binding sends only the states that differ from the record applied to the same
// stage before.
struct TextureStage {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texturestage;

    enum StageFlags : uint32_t {
        kHasFixedMatrix = 0x1,
        kHasScroll = 0x2,
        kHasRotation = 0x4,
    };

    explicit TextureStage(InternedName stageName) : name(stageName) {}
    ~TextureStage() { ReleaseTexGen(); }
    TextureStage(const TextureStage&) = delete;

    // Every field but the name back to its default; the animation is freed.
    void Reset();
    // The animation, created when missing (null without a memory manager).
    TexGen* EnsureTexGen();
    void ReleaseTexGen();

    // Sends the record's states for the stage index, each only when previous is null or holds another value.
    // alphaMode 0 sends the record's alpha states; 2 modulates the texture factor's alpha by the current
    // alpha; any other value selects the texture factor's alpha. With an animation the texture matrix follows
    // (stage indices 0 to 3 only), taking the custom material's scroll and rotation of this material when it
    // has them. True when the device now holds exactly this record for the index: mode 0 and no scroll
    // override looked up. Without a device the animation is still computed.
    bool Apply(platform::Device* device, uint32_t stage, const TextureStage* previous, Material* material,
               CustomMaterial* custom, int alphaMode);

    InternedName name;
    uint32_t stageFlags = 0;
    uint32_t colorOp = 4;   // modulate
    uint32_t colorArg0 = 1; // current
    uint32_t colorArg1 = 2; // texture
    uint32_t colorArg2 = 1; // current
    uint32_t alphaOp = 2;   // select argument 1
    uint32_t alphaArg0 = 1;
    uint32_t alphaArg1 = 2;
    uint32_t alphaArg2 = 1;
    float bumpEnvMat00 = 0.0f;
    float bumpEnvMat01 = 0.0f;
    float bumpEnvMat10 = 0.0f;
    float bumpEnvMat11 = 0.0f;
    uint32_t texCoordIndex = 0;
    uint32_t addressU = 1; // wrap
    uint32_t addressV = 1;
    uint32_t addressW = 1;
    uint32_t borderColor = 0;
    uint32_t magFilter = 2; // linear
    uint32_t minFilter = 2;
    uint32_t mipFilter = 2;
    float mipMapLodBias = 0.0f;
    uint32_t maxMipLevel = 0;
    uint32_t maxAnisotropy = 1;
    float bumpEnvLScale = 0.0f;
    float bumpEnvLOffset = 0.0f;
    uint32_t textureTransformFlags = 0;
    uint32_t resultArg = 1; // current
    TexGen* texGen = nullptr;

private:
    // Only Reset copies, from a fresh record without an animation.
    TextureStage& operator=(const TextureStage&) = default;
};

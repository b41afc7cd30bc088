// Generated GLSL programs that reproduce the fixed-function vertex and pixel pipeline for one state set.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Everything about the fixed-function state that changes the generated code (values that only change
// uniforms stay out of it). Two equal keys share one program.
struct FixedFunctionKey {
    struct Stage {
        uint32_t colorOp = kOpDisable, colorArg[3] = {}, alphaOp = kOpDisable, alphaArg[3] = {};
        uint32_t resultArg = kArgCurrent;
        uint32_t textureKind = 0; // 0 none, 1 plain, 2 cube
        uint32_t texCoordIndex = 0, transformFlags = 0;
        bool operator==(const Stage&) const = default;
    };

    bool pretransformed = false;
    bool hasNormal = false, hasDiffuse = false, hasSpecular = false;
    uint32_t texCoordSets = 0;
    bool lighting = false, specular = false, localViewer = false, normalize = false;
    uint32_t lightTypes[8] = {}; // LightType of each enabled light in slot order, 0 past the last
    uint32_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    uint32_t fogMode = kFogNone; // mode in force
    bool fogPerPixel = false, rangeFog = false;
    bool flatShading = false;
    uint32_t alphaFunc = kCmpAlways; // kCmpAlways when the alpha test is off
    uint32_t stageCount = 0;         // stages before the first disabled one
    Stage stages[kMaxTextureStages];
    // Inputs of the fragment stage that its vertex stage (a program of the caller's) does not give, as
    // kVarying bits; they read as white diffuse, no specular, the depth of the fragment and zero coordinates.
    uint32_t missingVaryings = 0;

    bool operator==(const FixedFunctionKey&) const = default;
    // Key for hashing and ordering.
    std::vector<uint32_t> Words() const;
};

// Values the vertex stage hands the fragment stage, by name: vDiffuse, vSpecular, vFogDepth and vTex0..vTex7.
constexpr uint32_t kVaryingDiffuse = 0x1;
constexpr uint32_t kVaryingSpecular = 0x2;
constexpr uint32_t kVaryingFogDepth = 0x4;
constexpr uint32_t kVaryingTex0 = 0x8; // vTexN is kVaryingTex0 << N

// Vertex attribute locations of the generated programs.
constexpr uint32_t kAttribPosition = 0;
constexpr uint32_t kAttribNormal = 1;
constexpr uint32_t kAttribDiffuse = 2;
constexpr uint32_t kAttribSpecular = 3;
constexpr uint32_t kAttribTexCoord0 = 4; // sets 0..7 at 4..11

struct GeneratedProgram {
    std::string vertexSource, fragmentSource;
    // Stage combinations the generated code renders as their nearest supported form, one text each.
    std::vector<std::string> approximations;
};

GeneratedProgram GenerateFixedFunctionProgram(const FixedFunctionKey& key);
// One stage of it, to pair with a program of the caller's for the other stage. The vertex stage writes
// vTexN for the key's first stageCount stages.
std::string GenerateFixedFunctionVertexStage(const FixedFunctionKey& key);
std::string GenerateFixedFunctionFragmentStage(const FixedFunctionKey& key, std::vector<std::string>& notes);

} // namespace platform

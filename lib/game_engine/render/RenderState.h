// A render-state block: the fixed-function device state under which geometry is drawn, and its state bits.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

// State bits of a block's flags, setMask and clearMask. Bits marked "none" reach no device state here: other
// code reads them (materials, batches, overrides).
enum RenderStateBit : uint32_t {
    RS_ZENABLE = 0x1,                 // depth test
    RS_ZWRITE = 0x2,                  // depth write
    RS_ALPHA = 0x4,                   // alpha blending
    RS_ZBIAS = 0x8,                   // depth bias = zBias
    RS_FOG = 0x10,                    // fog; its distances go with RS_YON
    RS_WIRE = 0x20,                   // wireframe fill
    RS_LIGHTING = 0x40,               // fixed-function lighting
    RS_CULLNONE = 0x80,               // no culling
    RS_CULLCW = 0x100,                // cull clockwise faces
    RS_CULLCCW = 0x200,               // cull counter-clockwise faces
    RS_TEXTURE_INDEX = 0x400,         // none
    RS_YON = 0x800,                   // far plane = yon, projection rebuilt
    RS_ALPHATEST = 0x1000,            // alpha test
    RS_ZFILL = 0x2000,                // depth compare always passes
    RS_TFACTOR = 0x4000,              // texture factor = tFactor
    RS_SOURCEBLEND = 0x8000,          // srcBlend present
    RS_DESTBLEND = 0x10000,           // destBlend present
    RS_AMBIENT = 0x20000,             // ambient present; none
    RS_FORCE_ALPHA_TFACTOR = 0x40000, // none
    RS_ALPHAREF = 0x80000,            // alpha reference = alphaRef
    RS_COLORVERTEX = 0x100000,        // vertex colours feed the diffuse material
    RS_FRAMENO = 0x400000,            // none
    RS_SWAP = 0x800000,               // in an override: the swap list is in use
    RS_TFACTOR_DISTANCE = 0x1000000,  // texture factor with its alpha faded by distance
    RS_SWAP_LIGHTING = 0x2000000,     // none
    RS_HIDE_MATERIAL = 0x4000000,     // none
    RS_LOCALVIEWER = 0x8000000,       // local viewer for specular lighting
    RS_LIGHT_MODULATION = 0x10000000, // none
    RS_INTERIOR = 0x20000000,         // in an override: draw with the interior light set
    RS_NORMALIZENORMALS = 0x40000000, // renormalise transformed normals
};

// The three cull bits; a block drives the device's cull mode only while exactly one of them is set.
constexpr uint32_t RS_CULL_MASK = RS_CULLNONE | RS_CULLCW | RS_CULLCCW;

// A plain record of sixteen values, copied whole. In a material's block (filled from the "renderstate" list)
// the meaningful words are setMask, clearMask and the values; in the renderer's current block and stack
// entries the meaningful word is flags.
struct RenderState {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Renderstate;

    // The name of anonymous blocks.
    static InternedName NullName();

    RenderState() = default;
    RenderState(InternedName blockName, uint32_t blockFlags) : name(blockName), flags(blockFlags) {}

    void CopyFrom(const RenderState& other) { *this = other; }

    // Hands the block's flags and their values to the engine trace, unless it equals the block reported last.
    static void Report(const RenderState& block);

    InternedName name = NullName();
    uint32_t flags = 0;
    uint32_t setMask = RS_SOURCEBLEND | RS_DESTBLEND;
    uint32_t clearMask = 0;
    int32_t zBias = 0;
    int32_t alphaRef = 0;
    float yon = 2048.0f;
    float fogStart = 0.6f; // fraction of yon
    float fogEnd = 0.8f;   // fraction of yon
    uint32_t fogColor = 0xFF6574D5;
    uint32_t tFactor = 0;
    int32_t srcBlend = 5;  // source alpha
    int32_t destBlend = 6; // inverse source alpha
    uint32_t ambient = 0xFF404040;
    float fadeNear = 0.0f; // RS_TFACTOR_DISTANCE keeps the factor's alpha whole up to here
    float fadeFar = 0.0f;  // and makes it 0 beyond here
};

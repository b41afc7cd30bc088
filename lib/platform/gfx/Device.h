// The graphics device: every state, draw, resource and life-cycle operation the renderer and the shell use.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>

namespace platform {

// Identifies a recorded state block; 0 is never a valid block.
using StateBlockHandle = uint32_t;

// A device draws into a window's back buffer or into render-target textures. It keeps the state last set
// (render and texture-stage states, transforms, viewport, lights, material, textures, streams) and reads
// it back through the Get operations. Results follow GfxResult; calls whose results the renderer never
// reads still report misuse (an index out of range, a draw past a buffer) as kGfxInvalidCall.
//
// Conventions, whatever the backend: matrices are row-vector with the translation in the fourth row;
// clip-space depth runs from 0 to 1; the viewport is in pixels with y downward; pre-transformed vertices
// (kFvfXyzRhw) are in pixels with pixel centres at integer coordinates; colours are 0xAARRGGBB; culling
// follows clockwise/counter-clockwise winding as seen on screen. A fresh or reset device holds the values
// of DeviceState (DefaultRenderState, DefaultStageState); backends keep state blocks as StateBlockRecord
// does, so every backend records and replays them alike.
class Device {
public:
    virtual ~Device() = default;

    // Life cycle.
    virtual const DeviceCaps& GetCaps() const = 0;
    // kGfxOk while usable, kGfxDeviceLost while the device cannot be reset yet, kGfxDeviceNotReset when
    // Reset should be called now.
    virtual GfxResult TestCooperativeLevel() = 0;
    // Re-creates the swap chain with new parameters. Every Default-pool resource must have been released
    // first (else kGfxInvalidCall); Managed resources keep their content. All state returns to defaults.
    virtual GfxResult Reset(const PresentParams& params) = 0;
    virtual GfxResult Present() = 0;
    // Bytes of texture memory the device estimates as still free.
    virtual uint32_t GetAvailableTextureMem() = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
    // Returns whether the cursor was shown before.
    virtual bool ShowCursor(bool show) = 0;

    // Scenes and clears. Clear fills the current render target and/or depth buffer within the viewport.
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    virtual GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

    // Render and texture-stage states (stages 0 to kMaxTextureStages - 1).
    virtual GfxResult SetRenderState(RenderStateId state, uint32_t value) = 0;
    virtual GfxResult GetRenderState(RenderStateId state, uint32_t& value) const = 0;
    virtual GfxResult SetTextureStageState(uint32_t stage, StageStateId state, uint32_t value) = 0;
    virtual GfxResult GetTextureStageState(uint32_t stage, StageStateId state, uint32_t& value) const = 0;

    // Transforms, viewport, gamma.
    virtual GfxResult SetTransform(TransformId which, const Matrix4& matrix) = 0;
    virtual GfxResult GetTransform(TransformId which, Matrix4& matrix) const = 0;
    virtual GfxResult SetViewport(const Viewport& viewport) = 0;
    virtual GfxResult GetViewport(Viewport& viewport) const = 0;
    // kGfxNotAvailable when the display cannot take a gamma ramp (for example without a window).
    virtual GfxResult SetGammaRamp(uint32_t flags, const GammaRamp& ramp) = 0;
    virtual void GetGammaRamp(GammaRamp& ramp) const = 0;

    // Fixed-function lighting: lights by index (at least 0 to 7) and the material.
    virtual GfxResult SetLight(uint32_t index, const Light& light) = 0;
    virtual GfxResult GetLight(uint32_t index, Light& light) const = 0;
    virtual GfxResult LightEnable(uint32_t index, bool enable) = 0;
    virtual GfxResult GetLightEnable(uint32_t index, bool& enable) const = 0;
    virtual GfxResult SetMaterial(const Material& material) = 0;
    virtual GfxResult GetMaterial(Material& material) const = 0;

    // State blocks: between BeginStateBlock and EndStateBlock the state calls above, SetTexture and
    // SetVertexFormat are recorded into a new block instead of being applied. ApplyStateBlock sets the
    // recorded values; CaptureStateBlock replaces them with the device's current ones.
    virtual GfxResult BeginStateBlock() = 0;
    virtual GfxResult EndStateBlock(StateBlockHandle* out) = 0;
    virtual GfxResult ApplyStateBlock(StateBlockHandle block) = 0;
    virtual GfxResult CaptureStateBlock(StateBlockHandle block) = 0;
    virtual GfxResult DeleteStateBlock(StateBlockHandle block) = 0;

    // Vertex input: a flexible vertex format (kFvf bits) for the fixed-function path.
    virtual GfxResult SetVertexFormat(uint32_t fvf) = 0;
    virtual uint32_t GetVertexFormat() const = 0;
    // The device holds a reference to the bound buffers until they are replaced.
    virtual GfxResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    // Indices of indexed draws are relative to baseVertex.
    virtual GfxResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex) = 0;

    // Draws from the bound stream (and indices).
    virtual GfxResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primCount) = 0;
    virtual GfxResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                           uint32_t startIndex, uint32_t primCount) = 0;
    // Draws from caller memory; the stream and index bindings are left unset afterwards.
    virtual GfxResult DrawPrimitiveUP(PrimitiveType type, uint32_t primCount, const void* vertices,
                                      uint32_t stride) = 0;
    virtual GfxResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                             uint32_t primCount, const void* indices, Format indexFormat,
                                             const void* vertices, uint32_t stride) = 0;

    // Resources. Each created resource carries one reference for the caller.
    virtual GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                                         VertexBuffer** out) = 0;
    virtual GfxResult CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool,
                                        IndexBuffer** out) = 0;
    // levels 0 asks for the full mip chain. A format the device cannot sample fails with kGfxNotAvailable.
    virtual GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    Format format, Pool pool, Texture** out) = 0;
    virtual GfxResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                        Pool pool, CubeTexture** out) = 0;
    // A lockable image in system memory, for screenshots.
    virtual GfxResult CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** out) = 0;
    // Binds a texture (plain or cube) or none to a stage; the device holds a reference while bound.
    virtual GfxResult SetTexture(uint32_t stage, BaseTexture* texture) = 0;
    // The texture bound to a stage, without adding a reference; null when none.
    virtual BaseTexture* GetTexture(uint32_t stage) const = 0;

    // Render targets: the back buffer is the initial target. A null colour surface keeps the current one;
    // a null depth surface draws without depth buffer. A new colour target resets the viewport to its
    // whole size.
    virtual GfxResult GetRenderTarget(Surface** out) = 0;
    virtual GfxResult GetDepthStencilSurface(Surface** out) = 0;
    virtual GfxResult SetRenderTarget(Surface* color, Surface* depth) = 0;
    // Copies the displayed picture into an A8R8G8B8 image surface of the display's size.
    virtual GfxResult CopyFrontBuffer(Surface* destination) = 0;

    // Programs. CreateProgram compiles source text for a stage; a vertex program is checked against its
    // declaration. Failure gives kGfxFail (or kGfxNotAvailable without program support) and the compiler's
    // listing. While a vertex program is bound it replaces the flexible vertex format path.
    virtual GfxResult CreateProgram(ProgramStage stage, const std::string& source, const std::string& entry,
                                    const VertexDeclaration* declaration, Program** out,
                                    std::string* listing) = 0;
    virtual GfxResult SetProgram(ProgramStage stage, Program* program) = 0;
    // Sets a uniform parameter (by its index in Parameters()) from `count` floats; matrices come as 16.
    virtual GfxResult SetProgramUniform(Program* program, uint32_t parameter, const float* values,
                                        uint32_t count) = 0;
    virtual GfxResult SetProgramTexture(Program* program, uint32_t parameter, BaseTexture* texture) = 0;
};

} // namespace platform

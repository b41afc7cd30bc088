// A device that passes every call to another one and writes down each draw with the state it drew in, so a
// bare GL loop can draw the same frame: the buffers' bytes, the transforms, the render and stage states
// that choose depth, culling, blending and colour, and the textures' texels.
#pragma once

#include "platform/gfx/Device.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace bench_support {

// The texels of a texture's first level, 0xAARRGGBB, rows from the top; empty when it could not be read.
struct CapturedTexture {
    // Width and height are set only together with the texels, so texels.size() is always width *
    // height. A cube texture, a format other than the two 32-bit ones KeepTexture copies, or a
    // refused lock leaves 0 by 0 and no texels.
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> texels;
};

// One successful clear or draw, with the device state read back just after the call. Buffers and
// textures are named by their position in CapturedFrame and not by pointer, so a record stays
// valid while those vectors grow and can be replayed without the device it came from.
struct CapturedDraw {
    // DrawPrimitive and DrawPrimitiveUP leave the default; the indexed calls and Clear set their
    // own kind.
    enum Kind { kClear, kArrays, kIndexed } kind = kArrays;
    platform::PrimitiveType type = platform::PrimitiveType::TriangleList;
    // Counts primitives, not vertices: 2 for a quad drawn as a triangle list, which takes 6
    // vertices or indices.
    uint32_t primCount = 0;
    // The format is the one the device reports; the stride, in bytes, comes from stream 0's
    // binding or, for caller memory, from the draw call itself.
    uint32_t fvf = 0, stride = 0;
    // Into CapturedFrame::buffers: the vertices, and for indexed draws the indices (-1 when none).
    int vertexBuffer = -1, indexBuffer = -1;
    // Bytes per index: 4 for Index32, otherwise 2.
    uint32_t indexSize = 2;
    // Counted in elements, not bytes: a first index of 30 with 2-byte indices starts 60 bytes into
    // the buffer. It stays 0 for caller memory, whose kept copy begins where the caller's pointer
    // does.
    uint32_t first = 0;     // the first vertex, or the first index
    // With 100 here, index 5 reads vertex 105. The value comes from SetIndices, not from the draw
    // call, and stays 0 for caller memory.
    int32_t baseVertex = 0; // added to every index
    platform::Matrix4 world, view, projection;
    platform::Viewport viewport;
    // The render states a bare draw follows.
    uint32_t zEnable = 0, zWrite = 0, zFunc = 0, cull = 0, blend = 0, srcBlend = 0, destBlend = 0,
             alphaTest = 0, alphaRef = 0, alphaFunc = 0, colorWrite = 0xF;
    // Stage 0's colour and alpha operations and arguments, and its texture (into CapturedFrame::textures,
    // -1 when none).
    uint32_t colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    // Also -1 when stage 0's colour operation is disabled, even if a texture is bound there.
    int texture = -1;
    // Clears: flags, colour and depth.
    uint32_t clearFlags = 0, clearColor = 0;
    float clearZ = 1.0f;
    // Draws the bare loop cannot reproduce (lighting, fog, programs, more than one stage) are counted.
    bool approximated = false;
};

// The capture as a whole. Draws and clears stand in the order they were made, and several draws
// may name the same entry of buffers or textures.
struct CapturedFrame {
    // Vertex and index bytes share this list; the field of the draw that names an entry tells
    // which it is. An entry is empty when its buffer could not be locked.
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<CapturedTexture> textures;
    std::vector<CapturedDraw> draws;
    // How many records carry the approximated flag. WithState raises it as it builds each record,
    // so it needs no second pass over the draws.
    uint32_t approximated = 0;
};

// Wraps `inner`, which keeps ownership of every resource; draws are written into frame() while capturing.
class DrawCaptureDevice final : public platform::Device {
public:
    // Holds a reference, so the inner device must outlive this one. Stream, index and program
    // bindings made on the inner device beforehand are not known here: they start as null, so bind
    // them through this wrapper before drawing.
    explicit DrawCaptureDevice(platform::Device& inner) : d_(inner) {}

    // The caller may change the frame, but kept_ holds positions in its buffers and textures: do
    // not empty or reorder those lists while this device goes on capturing.
    CapturedFrame& frame() { return frame_; }

    const platform::DeviceCaps& GetCaps() const override { return d_.GetCaps(); }
    platform::GfxResult TestCooperativeLevel() override { return d_.TestCooperativeLevel(); }
    platform::GfxResult Reset(const platform::PresentParams& params) override { return d_.Reset(params); }
    platform::GfxResult Present() override { return d_.Present(); }
    uint32_t GetAvailableTextureMem() override { return d_.GetAvailableTextureMem(); }
    void SetCursorPosition(int32_t x, int32_t y) override { d_.SetCursorPosition(x, y); }
    bool ShowCursor(bool show) override { return d_.ShowCursor(show); }

    platform::GfxResult BeginScene() override { return d_.BeginScene(); }
    platform::GfxResult EndScene() override { return d_.EndScene(); }
    platform::GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override
    {
        // As in every recording call below, the inner device goes first and only its success makes
        // a record, so the frame holds no call the device refused. The result is handed back
        // unchanged.
        const platform::GfxResult r = d_.Clear(flags, color, z, stencil);
        if (platform::GfxSucceeded(r)) {
            // The state matters for a clear too, above all the viewport and the colour write mask.
            // The stencil value is passed on but not recorded.
            CapturedDraw clear = WithState();
            clear.kind = CapturedDraw::kClear;
            clear.clearFlags = flags;
            clear.clearColor = color;
            clear.clearZ = z;
            frame_.draws.push_back(clear);
        }
        return r;
    }

    // State setters keep no copy here: WithState asks the device for the current values at each
    // draw, so there is no second set of states to hold in step.
    platform::GfxResult SetRenderState(platform::RenderStateId state, uint32_t value) override
    {
        return d_.SetRenderState(state, value);
    }
    platform::GfxResult GetRenderState(platform::RenderStateId state, uint32_t& value) const override
    {
        return d_.GetRenderState(state, value);
    }
    platform::GfxResult SetTextureStageState(uint32_t stage, platform::StageStateId state,
                                             uint32_t value) override
    {
        return d_.SetTextureStageState(stage, state, value);
    }
    platform::GfxResult GetTextureStageState(uint32_t stage, platform::StageStateId state,
                                             uint32_t& value) const override
    {
        return d_.GetTextureStageState(stage, state, value);
    }
    platform::GfxResult SetTransform(platform::TransformId which, const platform::Matrix4& matrix) override
    {
        return d_.SetTransform(which, matrix);
    }
    platform::GfxResult GetTransform(platform::TransformId which, platform::Matrix4& matrix) const override
    {
        return d_.GetTransform(which, matrix);
    }
    platform::GfxResult SetViewport(const platform::Viewport& viewport) override
    {
        return d_.SetViewport(viewport);
    }
    platform::GfxResult GetViewport(platform::Viewport& viewport) const override
    {
        return d_.GetViewport(viewport);
    }
    platform::GfxResult SetGammaRamp(uint32_t flags, const platform::GammaRamp& ramp) override
    {
        return d_.SetGammaRamp(flags, ramp);
    }
    void GetGammaRamp(platform::GammaRamp& ramp) const override { d_.GetGammaRamp(ramp); }
    platform::GfxResult SetLight(uint32_t index, const platform::Light& light) override
    {
        return d_.SetLight(index, light);
    }
    platform::GfxResult GetLight(uint32_t index, platform::Light& light) const override
    {
        return d_.GetLight(index, light);
    }
    platform::GfxResult LightEnable(uint32_t index, bool enable) override
    {
        return d_.LightEnable(index, enable);
    }
    platform::GfxResult GetLightEnable(uint32_t index, bool& enable) const override
    {
        return d_.GetLightEnable(index, enable);
    }
    platform::GfxResult SetMaterial(const platform::Material& material) override
    {
        return d_.SetMaterial(material);
    }
    platform::GfxResult GetMaterial(platform::Material& material) const override
    {
        return d_.GetMaterial(material);
    }

    platform::GfxResult BeginStateBlock() override { return d_.BeginStateBlock(); }
    platform::GfxResult EndStateBlock(platform::StateBlockHandle* out) override
    {
        return d_.EndStateBlock(out);
    }
    // Render and stage states that a block changes need no handling here, because WithState reads
    // them from the device and not from the setters' arguments.
    platform::GfxResult ApplyStateBlock(platform::StateBlockHandle block) override
    {
        return d_.ApplyStateBlock(block);
    }
    platform::GfxResult CaptureStateBlock(platform::StateBlockHandle block) override
    {
        return d_.CaptureStateBlock(block);
    }
    platform::GfxResult DeleteStateBlock(platform::StateBlockHandle block) override
    {
        return d_.DeleteStateBlock(block);
    }

    platform::GfxResult SetVertexFormat(uint32_t fvf) override { return d_.SetVertexFormat(fvf); }
    uint32_t GetVertexFormat() const override { return d_.GetVertexFormat(); }
    platform::GfxResult SetStreamSource(uint32_t stream, platform::VertexBuffer* buffer,
                                        uint32_t stride) override
    {
        const platform::GfxResult r = d_.SetStreamSource(stream, buffer, stride);
        // Only stream 0 is remembered, as a record has room for one vertex buffer. A refused call
        // must not replace the remembered binding, or the next draw would be recorded with a
        // buffer the device is not using.
        if (platform::GfxSucceeded(r) && stream == 0) {
            stream_ = buffer;
            stride_ = stride;
        }
        return r;
    }
    platform::GfxResult SetIndices(platform::IndexBuffer* buffer, uint32_t baseVertex) override
    {
        const platform::GfxResult r = d_.SetIndices(buffer, baseVertex);
        if (platform::GfxSucceeded(r)) {
            indices_ = buffer;
            // Kept beside the buffer because the draw call does not carry it; DrawIndexedPrimitive
            // copies it into its record.
            baseVertex_ = baseVertex;
        }
        return r;
    }

    platform::GfxResult DrawPrimitive(platform::PrimitiveType type, uint32_t startVertex,
                                      uint32_t primCount) override
    {
        const platform::GfxResult r = d_.DrawPrimitive(type, startVertex, primCount);
        if (platform::GfxSucceeded(r)) {
            CapturedDraw draw = WithState();
            draw.type = type;
            draw.primCount = primCount;
            draw.stride = stride_;
            // The whole bound buffer is kept, not just the range drawn, so startVertex stays valid
            // as it is and draws from different parts of one buffer share one copy.
            draw.vertexBuffer = Keep(stream_);
            draw.first = startVertex;
            frame_.draws.push_back(draw);
        }
        return r;
    }
    platform::GfxResult DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t minIndex,
                                             uint32_t numVertices, uint32_t startIndex,
                                             uint32_t primCount) override
    {
        const platform::GfxResult r =
            d_.DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primCount);
        if (platform::GfxSucceeded(r)) {
            CapturedDraw draw = WithState();
            draw.kind = CapturedDraw::kIndexed;
            draw.type = type;
            draw.primCount = primCount;
            draw.stride = stride_;
            draw.vertexBuffer = Keep(stream_);
            // With both buffers kept whole, startIndex and the base vertex apply unchanged, and
            // minIndex and numVertices need not be recorded.
            draw.indexBuffer = Keep(indices_);
            // The index width belongs to the bound buffer, so it is asked for here and not taken
            // from the call.
            draw.indexSize = indices_->GetFormat() == platform::Format::Index32 ? 4 : 2;
            draw.first = startIndex;
            draw.baseVertex = int32_t(baseVertex_);
            frame_.draws.push_back(draw);
        }
        return r;
    }
    // Caller memory is kept as a buffer of its own, as the device streams it.
    platform::GfxResult DrawPrimitiveUP(platform::PrimitiveType type, uint32_t primCount,
                                        const void* vertices, uint32_t stride) override
    {
        const platform::GfxResult r = d_.DrawPrimitiveUP(type, primCount, vertices, stride);
        if (platform::GfxSucceeded(r)) {
            CapturedDraw draw = WithState();
            draw.type = type;
            draw.primCount = primCount;
            draw.stride = stride;
            // The size is worked out from the primitives: 2 triangles of a list take 6 vertices,
            // which at a stride of 24 makes 144 bytes. The cast comes before the product so that
            // it is computed in size_t.
            draw.vertexBuffer =
                KeepBytes(vertices, size_t(platform::VerticesForPrimitives(type, primCount)) * stride);
            frame_.draws.push_back(draw);
        }
        // The remembered bindings are dropped whether or not the draw succeeded, so the stream,
        // and the indices for an indexed draw, must be set again before the next draw from bound
        // buffers.
        stream_ = nullptr;
        indices_ = nullptr;
        return r;
    }
    platform::GfxResult DrawIndexedPrimitiveUP(platform::PrimitiveType type, uint32_t minIndex,
                                               uint32_t numVertices, uint32_t primCount, const void* indices,
                                               platform::Format indexFormat, const void* vertices,
                                               uint32_t stride) override
    {
        const platform::GfxResult r = d_.DrawIndexedPrimitiveUP(type, minIndex, numVertices, primCount,
                                                                indices, indexFormat, vertices, stride);
        if (platform::GfxSucceeded(r)) {
            CapturedDraw draw = WithState();
            draw.kind = CapturedDraw::kIndexed;
            draw.type = type;
            draw.primCount = primCount;
            draw.stride = stride;
            draw.indexSize = indexFormat == platform::Format::Index32 ? 4 : 2;
            // Indices count from the start of the caller's memory, so the vertices below minIndex
            // are kept as well. With minIndex 4 and numVertices 8 the indices reach 4 to 11, and
            // 12 vertices are copied; the indices then need no shifting and baseVertex stays 0.
            draw.vertexBuffer = KeepBytes(vertices, size_t(minIndex + numVertices) * stride);
            // An indexed draw takes as many indices as a plain one takes vertices: 10 triangles of
            // a list need 30 indices, 60 bytes at 2 bytes each.
            draw.indexBuffer =
                KeepBytes(indices, size_t(platform::VerticesForPrimitives(type, primCount)) * draw.indexSize);
            frame_.draws.push_back(draw);
        }
        stream_ = nullptr;
        indices_ = nullptr;
        return r;
    }

    platform::GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, platform::Pool pool,
                                           platform::VertexBuffer** out) override
    {
        return d_.CreateVertexBuffer(bytes, usage, fvf, pool, out);
    }
    platform::GfxResult CreateIndexBuffer(uint32_t bytes, uint32_t usage, platform::Format format,
                                          platform::Pool pool, platform::IndexBuffer** out) override
    {
        return d_.CreateIndexBuffer(bytes, usage, format, pool, out);
    }
    platform::GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                      platform::Format format, platform::Pool pool,
                                      platform::Texture** out) override
    {
        return d_.CreateTexture(width, height, levels, usage, format, pool, out);
    }
    platform::GfxResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                          platform::Format format, platform::Pool pool,
                                          platform::CubeTexture** out) override
    {
        return d_.CreateCubeTexture(edge, levels, usage, format, pool, out);
    }
    platform::GfxResult CreateImageSurface(uint32_t width, uint32_t height, platform::Format format,
                                           platform::Surface** out) override
    {
        return d_.CreateImageSurface(width, height, format, out);
    }
    platform::GfxResult SetTexture(uint32_t stage, platform::BaseTexture* texture) override
    {
        // Not remembered here, unlike the vertex stream: the device can be asked for its texture,
        // and WithState does so.
        return d_.SetTexture(stage, texture);
    }
    platform::BaseTexture* GetTexture(uint32_t stage) const override { return d_.GetTexture(stage); }

    platform::GfxResult GetRenderTarget(platform::Surface** out) override { return d_.GetRenderTarget(out); }
    platform::GfxResult GetDepthStencilSurface(platform::Surface** out) override
    {
        return d_.GetDepthStencilSurface(out);
    }
    platform::GfxResult SetRenderTarget(platform::Surface* color, platform::Surface* depth) override
    {
        return d_.SetRenderTarget(color, depth);
    }
    platform::GfxResult CopyFrontBuffer(platform::Surface* destination) override
    {
        return d_.CopyFrontBuffer(destination);
    }

    platform::GfxResult CreateProgram(platform::ProgramStage stage, const std::string& source,
                                      const std::string& entry,
                                      const platform::VertexDeclaration* declaration, platform::Program** out,
                                      std::string* listing) override
    {
        return d_.CreateProgram(stage, source, entry, declaration, out, listing);
    }
    platform::GfxResult SetProgram(platform::ProgramStage stage, platform::Program* program) override
    {
        // Slot 0 is the vertex program and slot 1 the other stage. Null in both means
        // fixed-function drawing; anything else makes WithState flag the draw.
        programs_[stage == platform::ProgramStage::Vertex ? 0 : 1] = program;
        return d_.SetProgram(stage, program);
    }
    platform::GfxResult SetProgramUniform(platform::Program* program, uint32_t parameter, const float* values,
                                          uint32_t count) override
    {
        // Uniform values are not recorded, nor are program textures: a draw made with a program is
        // already marked as approximated.
        return d_.SetProgramUniform(program, parameter, values, count);
    }
    platform::GfxResult SetProgramTexture(platform::Program* program, uint32_t parameter,
                                          platform::BaseTexture* texture) override
    {
        return d_.SetProgramTexture(program, parameter, texture);
    }

private:
    uint32_t State(platform::RenderStateId id) const
    {
        // The result of the read is not checked; the variable starts at 0 so that it is never read
        // uninitialised if the device leaves it unwritten.
        uint32_t value = 0;
        d_.GetRenderState(id, value);
        return value;
    }
    uint32_t Stage(uint32_t stage, platform::StageStateId id) const
    {
        uint32_t value = 0;
        d_.GetTextureStageState(stage, id, value);
        return value;
    }

    // A draw record holding the device's state now.
    CapturedDraw WithState()
    {
        using platform::RenderStateId;
        using platform::StageStateId;
        // The caller still has to fill in what the device state does not tell: kind, primitive
        // type and count, stride, buffers and offsets. Call this once per record and only after
        // the inner call succeeded, since it also adds to the frame's count and may add a texture.
        CapturedDraw draw;
        draw.fvf = d_.GetVertexFormat();
        d_.GetTransform(platform::TransformId::World, draw.world);
        d_.GetTransform(platform::TransformId::View, draw.view);
        d_.GetTransform(platform::TransformId::Projection, draw.projection);
        d_.GetViewport(draw.viewport);
        draw.zEnable = State(RenderStateId::ZEnable);
        draw.zWrite = State(RenderStateId::ZWriteEnable);
        draw.zFunc = State(RenderStateId::ZFunc);
        draw.cull = State(RenderStateId::CullMode);
        draw.blend = State(RenderStateId::AlphaBlendEnable);
        draw.srcBlend = State(RenderStateId::SrcBlend);
        draw.destBlend = State(RenderStateId::DestBlend);
        draw.alphaTest = State(RenderStateId::AlphaTestEnable);
        draw.alphaRef = State(RenderStateId::AlphaRef);
        draw.alphaFunc = State(RenderStateId::AlphaFunc);
        draw.colorWrite = State(RenderStateId::ColorWriteEnable);
        draw.colorOp = Stage(0, StageStateId::ColorOp);
        draw.colorArg1 = Stage(0, StageStateId::ColorArg1);
        draw.colorArg2 = Stage(0, StageStateId::ColorArg2);
        draw.alphaOp = Stage(0, StageStateId::AlphaOp);
        draw.alphaArg1 = Stage(0, StageStateId::AlphaArg1);
        draw.alphaArg2 = Stage(0, StageStateId::AlphaArg2);
        // A disabled colour operation means stage 0 does not use its texture, so the texels are
        // not copied and the index stays -1.
        if (draw.colorOp != platform::kOpDisable)
            draw.texture = KeepTexture(d_.GetTexture(0));
        // Looking at stage 1 is enough to find multi-stage draws, because the first disabled stage
        // ends the chain and later ones have no effect.
        draw.approximated = State(RenderStateId::Lighting) != 0 || State(RenderStateId::FogEnable) != 0 ||
                            programs_[0] != nullptr || programs_[1] != nullptr ||
                            Stage(1, StageStateId::ColorOp) != platform::kOpDisable;
        frame_.approximated += draw.approximated ? 1 : 0;
        return draw;
    }

    // Each call adds a new entry, with no search for equal content: caller memory has no lasting
    // identity, and the same address may hold other vertices at the next draw.
    int KeepBytes(const void* bytes, size_t size)
    {
        const auto* begin = static_cast<const uint8_t*>(bytes);
        // A copy is needed because the memory is the caller's and is only sure to last for the
        // duration of the draw call.
        frame_.buffers.emplace_back(begin, begin + size);
        return int(frame_.buffers.size() - 1);
    }
    // A bound buffer's whole content, kept once per buffer.
    template <class Buffer> int Keep(Buffer* buffer)
    {
        // The current size is the position the entry appended below will get, so it must be taken
        // before emplace_back. For a buffer already known, try_emplace changes nothing and the
        // stored position is returned.
        const auto [at, added] = kept_.try_emplace(buffer, int(frame_.buffers.size()));
        if (!added)
            return at->second;
        void* bytes = nullptr;
        // Appended before the lock is tried, so the position just stored in kept_ names a real
        // entry even when the lock fails; that entry then stays empty and the lock is not tried
        // again.
        frame_.buffers.emplace_back();
        if (platform::GfxSucceeded(buffer->Lock(0, 0, &bytes, platform::kLockReadOnly))) {
            const auto* begin = static_cast<const uint8_t*>(bytes);
            frame_.buffers.back().assign(begin, begin + buffer->Size());
            buffer->Unlock();
        }
        return at->second;
    }
    int KeepTexture(platform::BaseTexture* texture)
    {
        // A stage without a texture is normal; returning here also keeps null out of kept_.
        if (texture == nullptr)
            return -1;
        const auto [at, added] = kept_.try_emplace(texture, int(frame_.textures.size()));
        if (!added)
            return at->second;
        // The entry is added even if nothing can be read, so that the stored position is valid.
        // The reference holds because nothing else is appended to textures before this function
        // returns.
        CapturedTexture& kept = frame_.textures.emplace_back();
        // The cast is valid only for a plain texture, so IsCube must be asked first; a cube
        // texture leaves its entry empty.
        auto* plain = texture->IsCube() ? nullptr : static_cast<platform::Texture*>(texture);
        platform::LockedRect rect;
        platform::SurfaceDesc desc;
        // The order matters: the lock comes last, so the block is entered only with a known size
        // and a held lock, and no failing path leaves the texture locked.
        if (plain && platform::GfxSucceeded(plain->GetLevelDesc(0, desc)) &&
            platform::GfxSucceeded(plain->LockRect(0, rect, platform::kLockReadOnly))) {
            // Both formats take four bytes a texel with the colours in the same places, so rows
            // can be copied without conversion.
            if (desc.format == platform::Format::A8R8G8B8 || desc.format == platform::Format::X8R8G8B8) {
                kept.width = desc.width;
                kept.height = desc.height;
                kept.texels.resize(size_t(desc.width) * desc.height);
                // Copied row by row because the locked pitch may exceed the texels' own width. At
                // width 100 a row is 400 bytes; with a pitch of 512, row 2 is read from byte 1024
                // and written from texel 200, leaving the kept rows without gaps.
                for (uint32_t row = 0; row < desc.height; ++row)
                    std::memcpy(&kept.texels[size_t(row) * desc.width],
                                static_cast<const uint8_t*>(rect.bits) + size_t(row) * rect.pitch,
                                desc.width * 4u);
            }
            // Outside the format test, since the lock was taken whatever the format.
            plain->UnlockRect(0);
        }
        return at->second;
    }

    platform::Device& d_;
    CapturedFrame frame_;
    // The binding of stream 0 as last accepted by the device, not owned; Keep locks it at a draw,
    // so it must still be alive then.
    platform::VertexBuffer* stream_ = nullptr;
    uint32_t stride_ = 0;
    platform::IndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    // Only compared with null, never dereferenced here.
    platform::Program* programs_[2] = {};
    // From a resource's address to its position in frame_.buffers or frame_.textures. One map
    // serves both, as two live resources cannot share an address; which list a position belongs to
    // follows from the function that looks it up.
    std::map<const void*, int> kept_;
};

} // namespace bench_support

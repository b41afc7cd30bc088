// A graphics device that draws nothing: it logs every call, keeps real memory behind every lock and can
// be told to refuse capabilities, so that renderer code and its fallbacks can be tested without a GPU.
#pragma once

#include "platform/gfx/StateKeepingDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// One draw that reached the device, with the data it read.
struct DrawRecord {
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primCount = 0;
    uint32_t stride = 0;
    uint32_t fvf = 0;              // the vertex format in force (0 with a vertex program)
    uint32_t firstVertex = 0;      // index of vertices[0] within the stream (base vertex + minimum index)
    std::vector<uint8_t> vertices; // the vertices the draw may read, stride bytes each
    std::vector<uint32_t> indices; // for indexed draws, as given (relative to the base vertex)
};

class RecordingResource;

// Calls are logged as text in a fixed form, for example "SetRenderState(7, 1)",
// "CreateTexture(256, 256, 1, 0, DXT5, 1) -> tex1", "Lock(vb2, 0, 0, 0x2000)", "Release(tex1)".
// Resources are named by kind and creation number: vb, ib, tex, cube, surf, prog; state blocks sb.
// A resource's "Release" entry appears when its last reference goes; Get operations are not logged.
// Misuse returns kGfxInvalidCall and is logged with "-> error": draws outside a scene, past the end of a
// buffer, with an index outside the declared vertex range, from a locked buffer, or with a stride that
// differs from the vertex format's; double locks and unlocks; resources of another device.
class RecordingDevice : public StateKeepingDevice {
public:
    // Caps without shader versions make the device refuse programs (see RefusePrograms).
    explicit RecordingDevice(const PresentParams& params = PresentParams{},
                             const DeviceCaps& caps = DefaultCaps());
    // Caps of a device with every capability: DeviceCaps defaults plus program support.
    static DeviceCaps DefaultCaps();
    ~RecordingDevice() override;

    // The call log.
    const std::vector<std::string>& Calls() const { return calls_; }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void ClearCalls() { calls_.clear(); }
    // Every successful draw, in order.
    const std::vector<DrawRecord>& Draws() const { return draws_; }
    void ClearDraws() { draws_.clear(); }
    // Primitives drawn since creation.
    uint64_t PrimitivesSubmitted() const { return primitives_; }
    // A device nobody inspects (the program's run that draws nothing) keeps neither the call log nor the
    // draws, which would grow with every frame; nor does it fill its targets on a clear or copy the back
    // buffer to the front buffer at a present, which nobody looks at.
    void KeepNoRecords()
    {
        keepRecords_ = false;
        calls_.clear();
        draws_.clear();
    }

    // Capability refusals and conditions, for testing fallbacks.
    // Texture and cube creation in a refused format fails with kGfxNotAvailable.
    void RefuseFormat(Format format) { refusedFormats_.insert(format); }
    void AllowFormat(Format format) { refusedFormats_.erase(format); }
    bool IsFormatRefused(Format format) const { return refusedFormats_.count(format) != 0; }
    // Without program support CreateProgram fails and the caps report no shader versions.
    void RefusePrograms(bool refuse);
    // Without a gamma ramp SetGammaRamp returns kGfxNotAvailable (as on a headless display).
    void SetGammaAvailable(bool available) { gammaAvailable_ = available; }
    void SetCooperativeLevel(GfxResult result) { cooperativeLevel_ = result; }
    // Texture memory the device reports before subtracting the live textures.
    void SetTextureMemory(uint32_t bytes) { textureMemory_ = bytes; }

    // Resources still alive (created and not finally released), optionally in one pool only.
    size_t LiveResourceCount() const { return live_.size(); }
    size_t LiveResourceCount(Pool pool) const;
    bool InScene() const { return inScene_; }
    const PresentParams& GetPresentParams() const { return params_; }
    bool CursorShown() const { return cursorShown_; }
    uint32_t PresentCount() const { return presents_; }

    // Device (the getters and state blocks come from StateKeepingDevice).
    const DeviceCaps& GetCaps() const override { return caps_; }
    GfxResult TestCooperativeLevel() override;
    GfxResult Reset(const PresentParams& params) override;
    GfxResult Present() override;
    uint32_t GetAvailableTextureMem() override;
    void SetCursorPosition(int32_t x, int32_t y) override;
    bool ShowCursor(bool show) override;

    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;

    GfxResult SetRenderState(RenderStateId state, uint32_t value) override;
    GfxResult SetTextureStageState(uint32_t stage, StageStateId state, uint32_t value) override;

    GfxResult SetTransform(TransformId which, const Matrix4& matrix) override;
    GfxResult SetViewport(const Viewport& viewport) override;
    GfxResult SetGammaRamp(uint32_t flags, const GammaRamp& ramp) override;

    GfxResult SetLight(uint32_t index, const Light& light) override;
    GfxResult LightEnable(uint32_t index, bool enable) override;
    GfxResult SetMaterial(const Material& material) override;

    GfxResult SetVertexFormat(uint32_t fvf) override;
    GfxResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    GfxResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex) override;

    GfxResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primCount) override;
    GfxResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t startIndex, uint32_t primCount) override;
    GfxResult DrawPrimitiveUP(PrimitiveType type, uint32_t primCount, const void* vertices,
                              uint32_t stride) override;
    GfxResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t primCount, const void* indices, Format indexFormat,
                                     const void* vertices, uint32_t stride) override;

    GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                                 VertexBuffer** out) override;
    GfxResult CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool,
                                IndexBuffer** out) override;
    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                            Pool pool, Texture** out) override;
    GfxResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                CubeTexture** out) override;
    GfxResult CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** out) override;
    GfxResult SetTexture(uint32_t stage, BaseTexture* texture) override;
    BaseTexture* GetTexture(uint32_t stage) const override;

    GfxResult GetRenderTarget(Surface** out) override;
    GfxResult GetDepthStencilSurface(Surface** out) override;
    GfxResult SetRenderTarget(Surface* color, Surface* depth) override;
    GfxResult CopyFrontBuffer(Surface* destination) override;

    GfxResult CreateProgram(ProgramStage stage, const std::string& source, const std::string& entry,
                            const VertexDeclaration* declaration, Program** out,
                            std::string* listing) override;
    GfxResult SetProgram(ProgramStage stage, Program* program) override;
    GfxResult SetProgramUniform(Program* program, uint32_t parameter, const float* values,
                                uint32_t count) override;
    GfxResult SetProgramTexture(Program* program, uint32_t parameter, BaseTexture* texture) override;

    // The values last given to SetProgramUniform for a program's parameter (empty when never set).
    std::vector<float> ProgramUniform(const Program* program, uint32_t parameter) const;

    // Called by the device's resources; not for other callers.
    void Log(const std::string& line)
    {
        if (keepRecords_)
            calls_.push_back(line);
    }
    void Forget(RecordingResource* resource);
    std::string NameOf(const GfxResource* resource) const;
    std::string Register(RecordingResource* resource, GfxResource* asResource, const char* prefix);

protected:
    void NoteStateBlockCall(const std::string& call, GfxResult result) override;

private:
    template <class T> T* Find(const GfxResource* resource) const;
    GfxResult Fail(const std::string& call, GfxResult result);
    GfxResult CheckDraw(const std::string& call, PrimitiveType type, uint32_t primCount, uint32_t stride);
    void ReleaseBindings();
    void CreateImplicitSurfaces();
    void RecordDraw(DrawRecord record, uint32_t primCount);

    DeviceCaps caps_;
    PresentParams params_;
    std::vector<std::string> calls_;
    std::vector<DrawRecord> draws_;
    bool keepRecords_ = true;
    uint64_t primitives_ = 0;
    uint32_t presents_ = 0;

    std::set<Format> refusedFormats_;
    bool programsRefused_ = false;
    bool gammaAvailable_ = true;
    GfxResult cooperativeLevel_ = kGfxOk;
    uint32_t textureMemory_ = 64u * 1024 * 1024;
    bool cursorShown_ = false;
    bool inScene_ = false;

    // Bound resources; each slot holds a reference.
    GfxResource* textures_[kMaxTextureStages] = {};
    GfxResource* stream_ = nullptr;
    uint32_t streamStride_ = 0;
    GfxResource* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    GfxResource* programs_[2] = {};
    GfxResource* renderTarget_ = nullptr;
    GfxResource* depthStencil_ = nullptr;
    GfxResource* backBuffer_ = nullptr;
    GfxResource* depthBuffer_ = nullptr;
    std::vector<uint8_t> frontBuffer_;

    std::unordered_map<const GfxResource*, RecordingResource*> live_;
    std::map<std::pair<const GfxResource*, uint32_t>, std::vector<float>> uniforms_;
    uint32_t nextId_ = 1;
};

} // namespace platform

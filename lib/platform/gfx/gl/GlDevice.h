// The graphics device over OpenGL: fixed-function state drawn through generated GLSL programs, resources
// in GL objects with system-memory copies, targets in framebuffer objects.
#pragma once

#include "platform/gfx/StateKeepingDevice.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlHeaders.h"
#include "platform/gfx/gl/GlShaderGen.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class GlProgram;
class GlResourceBase;
class GlSurface;

// Drawing follows the Device conventions: every target stores the top row of the picture first, clip
// depth 0..1 and y-up clip space are converted in the generated vertex code, and pixel centres sit on
// integer coordinates. The picture is drawn into a back-buffer texture; Present copies it to the front
// copy (which CopyFrontBuffer reads) and, with a window, to the window.
//
// What the GL path does not reproduce is rendered as the nearest supported form and reported once per
// combination through the diagnostic handler: bump-map and premodulate stage operations, colour-only
// operations used for alpha, stencil operations, and back buffers of 16-bit formats (kept in 32 bits).
//
// Programs are GLSL source (see GlProgram): a vertex program is drawn with the generated fixed-function
// fragment stage, a pixel program with the generated fixed-function vertex stage, or the two programs
// together. A pixel program's output is not fogged or alpha-tested. The caps report vertex shader 1.1 and
// pixel shader 1.4; a GL without the program interface query (4.3) offers no programs: the caps report no
// versions and CreateProgram fails with kGfxNotAvailable, which sends callers to their fixed-function path.
class GlDevice : public StateKeepingDevice {
public:
    // Takes the context, which must be current. Fails (null, with the reason) when the GL lacks what the
    // device needs (framebuffer objects, GLSL 3.30).
    static std::unique_ptr<GlDevice> Create(std::unique_ptr<GlContext> context, const PresentParams& params,
                                            std::string& error);
    ~GlDevice() override;

    // Where lines about approximations and GL failures go; by default standard error.
    void SetDiagnosticHandler(std::function<void(const std::string&)> handler)
    {
        diagnostic_ = std::move(handler);
    }
    // Every diagnostic line given so far.
    const std::vector<std::string>& Diagnostics() const { return diagnostics_; }
    uint64_t PrimitivesSubmitted() const { return primitives_; }
    // Whether textures in DXT formats are held compressed (else they are refused).
    bool HasS3tc() const { return s3tc_; }
    GlContext& Context() { return *context_; }

    const DeviceCaps& GetCaps() const override { return caps_; }
    GfxResult TestCooperativeLevel() override { return kGfxOk; }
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

    // Called by the device's resources; not for other callers.
    void MakeCurrent();
    void Register(GlResourceBase* resource, GfxResource* asResource);
    void Forget(GlResourceBase* resource);
    // Binds the stage textures again after a resource bound its own texture for an upload.
    void RestoreTextureBinding();
    // Drops the linked programs that contain the program of that id.
    void ForgetProgram(uint32_t id);
    // A buffer was bound, filled or deleted outside the draws: the vertex array's bindings are sent again.
    void ForgetVertexBindings() { vertexBindingKnown_ = elementBindingKnown_ = false; }

private:
    // The generated programs' state uniforms, located once at link time.
    enum Uniform : uint32_t {
        kSlotWorldView,
        kSlotProj,
        kSlotNormalMatrix,
        kSlotTexMatrix,
        kSlotViewport,
        kSlotDepthRange,
        kSlotPixelShift,
        kSlotVlPixelShift,
        kSlotGlobalAmbient,
        kSlotTFactor,
        kSlotFogColor,
        kSlotFogParams,
        kSlotAlphaRef,
        kSlotMatDiffuse,
        kSlotMatAmbient,
        kSlotMatSpecular,
        kSlotMatEmissive,
        kSlotMatPower,
        kSlotLightDiffuse,
        kSlotLightSpecular,
        kSlotLightAmbient,
        kSlotLightPos,
        kSlotLightDir,
        kSlotLightAtten,
        kSlotLightSpot,
        kSlotLightRange,
        kUniformCount
    };
    struct ProgramEntry {
        GLuint program = 0;
        std::map<std::string, GLint> uniforms;
        GLint slots[kUniformCount] = {}; // -1 where the program lacks the uniform
        uint64_t uploaded = 0;           // uniform generation last sent
        uint64_t worldUploaded = 0;      // world-matrix generation last sent
        // The caller's programs linked in, by stage: their ids, their uniforms' locations here and the
        // generation of their values last sent.
        uint32_t programIds[2] = {};
        std::vector<GLint> programLocations[2];
        uint64_t programUploaded[2] = {};
        GLint Location(const std::string& name) const;
    };

    GlDevice(std::unique_ptr<GlContext> context, const PresentParams& params);
    bool Initialise(std::string& error);
    bool CreateBackBuffer();
    void DestroyBackBuffer();
    void ApplyAllState();
    void ApplyRenderState(uint32_t state);
    void ApplySamplerState(uint32_t stage);
    void ApplyViewport();
    void BindTarget();
    void BindStageTexture(uint32_t stage);
    void Diagnose(const std::string& line);
    template <class T> T* Find(const GfxResource* resource) const;
    void ReleaseBindings();
    void TargetSize(uint32_t& width, uint32_t& height) const;

    FixedFunctionKey BuildKey(const GlProgram* vertex, const GlProgram* pixel) const;
    ProgramEntry* ProgramFor(const FixedFunctionKey& key, GlProgram* vertex, GlProgram* pixel);
    void UploadUniforms(ProgramEntry& entry);
    void UploadProgramValues(ProgramEntry& entry, const GlProgram* vertex, const GlProgram* pixel);
    GfxResult PrepareDraw(PrimitiveType type, uint32_t primCount, uint32_t stride);
    void SetupAttributes(uintptr_t base, uint32_t stride);
    // Binds a buffer's vertices (and indices) for a draw, unless the vertex array holds them already.
    void BindVertices(GLuint buffer, uint32_t stride);
    void BindElements(GLuint buffer);
    void EnableAttributes(uint32_t wanted);

    std::unique_ptr<GlContext> context_;
    PresentParams params_;
    DeviceCaps caps_;
    bool s3tc_ = false;
    float maxAnisotropy_ = 1;
    bool inScene_ = false;
    bool cursorShown_ = true;
    uint64_t primitives_ = 0;
    std::function<void(const std::string&)> diagnostic_;
    std::vector<std::string> diagnostics_;
    std::set<std::string> reported_;

    GLuint vao_ = 0, backFbo_ = 0, frontFbo_ = 0, frontTexture_ = 0, targetFbo_ = 0;
    GLuint streamVbo_ = 0, streamIbo_ = 0;
    GLuint samplers_[kMaxTextureStages] = {};
    uint32_t backWidth_ = 0, backHeight_ = 0;
    bool backHasAlpha_ = false;
    uint32_t enabledAttributes_ = 0;
    // What the vertex array last had set by a draw from a buffer: the array buffer its attributes point into,
    // with the stride, format and vertex program they were laid out for, and its element buffer. A draw
    // from the same buffer in the same layout sends none of it again.
    struct VertexBinding {
        GLuint buffer = 0;
        uint32_t stride = 0, fvf = 0;
        const GfxResource* vertexProgram = nullptr;
        bool operator==(const VertexBinding&) const = default;
    };
    VertexBinding vertexBinding_;
    bool vertexBindingKnown_ = false;
    GLuint elementBinding_ = 0;
    bool elementBindingKnown_ = false;

    GfxResource* textures_[kMaxTextureStages] = {};
    GfxResource* stream_ = nullptr;
    uint32_t streamStride_ = 0;
    GfxResource* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    GfxResource* renderTarget_ = nullptr;
    GfxResource* depthStencil_ = nullptr;
    GlSurface* backBuffer_ = nullptr;  // held
    GlSurface* depthBuffer_ = nullptr; // held

    std::map<std::vector<uint32_t>, ProgramEntry> programs_;
    ProgramEntry* program_ = nullptr; // bound
    bool programsOffered_ = false;
    GfxResource* boundPrograms_[2] = {}; // the caller's, by stage
    uint32_t nextProgramId_ = 1;
    bool keyDirty_ = true;
    uint64_t uniformGeneration_ = 1;
    // Moves on with the world matrix alone, which changes between most draws: only the matrices made from it
    // are sent again then.
    uint64_t worldGeneration_ = 1;

    std::unordered_map<const GfxResource*, GlResourceBase*> live_;
};

} // namespace platform

// The engine's single renderer: device, transforms, viewport, view frustum, render-state stack, lights, and
// the scene and frame bracketing.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Frustum.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/IndexBufferMap.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/SpriteVertex.h"
#include "game_engine/render/VertexBufferMap.h"
#include "game_engine/render/VisibilityInterface.h"
#include "game_engine/render/WireTriangle.h"
#include "platform/gfx/GfxTypes.h"
#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class Device;
class Surface;
} // namespace platform
class IndexBuffer;
class JoltCamera;
class Light;
class Material;
class MeshSection;
class PointTrail;
class RenderApp;
struct ScreenVertex;
struct UnlitVertex;
class Texture;
class VertexBuffer;

// Counters kept with the renderer. Caches elsewhere compare the view-change and frame counters instead of
// being cleared.
struct RenderCounters {
    // Advanced when the field of view changes or the camera moves more than 1.0 from where it was counted.
    static int32_t viewChanges;
    // Advanced by every end of frame.
    static int32_t frame;
    // Primitives submitted this frame, and the count of the frame before (read by the performance monitor).
    static int32_t primitives;
    static int32_t previousPrimitives;
    // Shared vertex buffers uploaded this frame.
    static int32_t uploads;
};

// A point projected to the screen: pixels with y downward, depth z / w, clip w, and a flag word of -1.
struct ProjectedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    int32_t flags = 0;
};

// Every matrix sent to the device has the camera origin subtracted from its translation, so that a large
// world keeps single-precision accuracy near the viewer; the device's x axis is mirrored by the projection.
// The matrices kept here, the frustum and every visibility test stay in world coordinates.
//
// Device state is filtered twice: a block is compared bit by bit with the block in force, and values with the
// last value sent, so a draw whose state equals the previous one sends nothing. Without a device every
// operation still keeps its own fields and skips the device calls.
//
// The renderer is also the debug wire queue: it installs itself as the queue while it lives.
class RenderCore : public VisibilityInterface, public DebugWireQueue {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Rendercore;

    // renderFlags bits read by the renderer and its neighbours.
    enum RenderFlags : uint32_t {
        kWireframeOverride = 0x1,
        kSkipDebugWires = 0x400,
        kForcedLod = 0x2000,
        kExecutingScript = 0x10000,
        kDepthTestedWires = 0x40000,
        kDepthTestOn = 0x10000000,
        kDepthWriteOn = 0x20000000,
    };
    // passFlags bits.
    enum PassFlags : uint32_t {
        kSortedPass = 0x20,
        kImmediateEffects = 0x80,
        kMaterialOverride = 0x100,
        kNoDxt5 = 0x200,
        kNoDxt1 = 0x400,
        kDrawingEffects = 0x1000, // held while the effect system draws its instances
        kEffectsPaused = 0x2000,  // the effect system's update skips its instances
    };

    static constexpr int kStackDepth = 32;
    static constexpr int kOverrideCount = 128;
    static constexpr int kDynamicVertexBuffers = 2;
    static constexpr int kDynamicIndexBuffers = 64;
    static constexpr int kDynamicVertices = 8000;
    static constexpr int kDynamicIndices = 48000;
    static constexpr uint32_t kDefaultClearColor = 0xFF6574D5;
    static constexpr int32_t kWireCapacity = 32000;
    // Triangles whose lines go to the device in one draw: 597 lines.
    static constexpr int kWireTrianglesPerDraw = 199;

    // Registers itself as the renderer.
    RenderCore();
    ~RenderCore() override;
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // The renderer, or null.
    static RenderCore* Get();

    // Device and frame.
    void SetDevice(platform::Device* device);
    // The same, then reopens the scene on the new device when one was open.
    void SetDeviceAndResume(platform::Device* device);
    platform::Device* GetDevice() const { return m_device; }
    // Before the device is reset: ends an open scene on the device and releases the device buffers.
    void ReleaseDeviceResources();
    // After the device was reset: forgets what was cached of the device and sends the current block whole.
    void RestoreDeviceResources();
    bool BeginScene();
    bool EndScene();
    // After the owner has presented: counters, performance monitor, sweeps, then the application's frame.
    bool EndFrame();
    void SetRenderApp(RenderApp* application) { m_application = application; }
    bool OnStartup(int argument);
    bool InScene() const { return m_inScene; }
    bool IsDeviceAbsent() const { return m_deviceAbsent; }
    // The application's window, kept for whoever presents to it; the renderer does not use it.
    void SetWindowHandle(void* window) { m_window = window; }
    void* GetWindowHandle() const { return m_window; }

    void ClearTarget(uint32_t colour);
    void ClearTextureStage(uint32_t stage);
    void ClearDepth();
    void ClearToFog();
    void SetClearColor(uint32_t colour) { m_clearColor = colour; }
    uint32_t GetClearColor() const { return m_clearColor; }
    uint32_t GetAvailableTextureMemory();
    // Builds the 3 x 256 ramp (entry i: (offset + round(sqrt(i * i * gamma))) * colour, clamped to 0..65535)
    // and applies it; a device without gamma ramps is reported once in the engine log.
    void SetGammaRamp(float gamma, float offset, float red, float green, float blue);
    void SetMipmapBiasSharp();
    void ResetMipmapBias();
    void OnKey(int character);
    void SetRenderFlags(uint32_t bits) { renderFlags |= bits; }
    void ClearRenderFlags(uint32_t bits);

    // Two-dimensional drawing. The sprite and then the screen pipeline are flushed under a pushed blended
    // state without depth writes, fog, lighting or culling.
    void RenderPipelines();
    // A strip of count - 1 lines through screen vertices with the material "null"; nothing for fewer than two
    // vertices, without vertices or a device, or while screen drawing is suppressed.
    void DrawScreenLines(int count, const ScreenVertex* vertices);

    // Immediate draws. A primitive type of 1 is a triangle strip (count - 2 triangles), anything else a
    // triangle list (count / 3). Draws that bind through materials may run twice: see ChoosePasses.
    //
    // One mesh section with its shared buffer, placing it (twice at most) when it has none; a section that
    // stays unplaced is skipped. A null matrix is the identity, a null light the default draw light.
    void DrawSection(const Matrix* matrix, Light* light, Material* material, CustomMaterial* override,
                     MeshSection& section);
    // The whole of a vertex buffer, without indices.
    void RenderVertexBuffer(Material* material, CustomMaterial* override, int32_t type, VertexBuffer& buffer);
    // A vertex buffer through an index buffer record (its base vertex, vertex and triangle counts); nothing
    // for deform-format buffers.
    void RenderIndexedBuffer(Material* material, CustomMaterial* override, int32_t type, IndexBuffer* indices,
                             VertexBuffer& buffer);
    // 16-bit indices over vertices in caller memory, one pass with the material, for each vertex layout:
    // positions only, sprite vertices, screen vertices (nothing while screen drawing is suppressed) and
    // unlit vertices.
    void DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                         const uint16_t* indices, uint32_t vertexCount, const Vector3d* vertices);
    void DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                         const uint16_t* indices, uint32_t vertexCount, const SpriteVertex* vertices);
    void DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                         const uint16_t* indices, uint32_t vertexCount, const ScreenVertex* vertices);
    void DrawIndexedUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                         const uint16_t* indices, uint32_t vertexCount, const UnlitVertex* vertices);
    // The passes a material draws in under an override: its own, then a second material (the override's
    // colour record's when the override asks for it and the material does not blend, else the material's
    // own second pass). Override option kNoSecondPass drops the second, kSecondPassOnly the first. Returns
    // the number of passes written.
    static int ChoosePasses(Material* material, CustomMaterial* override, Material* passes[2]);

    // Debug wires. The pool of kWireCapacity triangles is taken from the memory manager on the first one
    // queued; triangles past it, or without a memory manager, are dropped.
    void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                    float lifetime) override;
    // Draws every queued triangle as three lines with the material "debug", on top of the scene unless
    // renderFlags has kDepthTestedWires, in draws of up to 597 lines; ages each by the frame time and drops
    // those whose lifetime turned negative after drawing them.
    void RenderDebugWire(float frameTime) override;
    int32_t GetWireCount() const { return m_wires.GetInUse(); }
    int32_t GetWireHighWater() const { return m_wires.GetMaxInUse(); }

    // Effect quads. Each builder appends one textured quad (corners c0..c3, triangles c0 c1 c2 and c0 c2 c3)
    // to the material's sprite batch, or to its screen batch for screen sprites; the frame picks a frame of
    // an animated first stage (negative: the animation's current one).
    //
    // A beam from start to end facing the camera, width across at the end and width x taper at the start.
    void DrawBeam(Material* material, int32_t frame, const Vector3d& start, const Vector3d& end, float width,
                  float taper, uint32_t colour);
    // The same with start and end rotated by the matrix (when given) and moved by the position; the beam
    // faces the camera from the position.
    void DrawBeamTransformed(Material* material, int32_t frame, const Vector3d& start, const Vector3d& end,
                             float width, float taper, uint32_t colour, const Matrix* matrix,
                             const Vector3d& position);
    // A vertical quad of the height along start to end, rotated by the matrix (when given), then moved.
    void DrawRibbonQuad(Material* material, int32_t frame, const Vector3d& start, const Vector3d& end,
                        float height, uint32_t colour, const Matrix* matrix, const Vector3d& position);
    // A quad on the screen at the projection of a point, sized by distance and clipped to the screen clip
    // rectangle; angle in 16,384 steps per turn. False when nothing was appended: no material, the point
    // behind the camera or 10,000 or more away, or clipped away.
    bool DrawScreenSprite(Material* material, int32_t frame, const Vector3d& position, float width,
                          float height, float xFactor, float yFactor, int32_t angle, uint32_t colour,
                          bool centred);
    // A strip of quads along a trail's points from the newest, narrowing by its width change and fading.
    void RenderPointTrail(Material* material, int32_t frame, const PointTrail& trail);
    // Appends four corners to the material's sprite batch.
    void AppendQuad(Material* material, const SpriteVertex corners[4]);

    // Render to texture: Begin saves the camera, projection, viewport and world matrix, draws into the
    // texture's top level (no depth surface) and clears it to the colour; End puts everything back.
    platform::GfxResult BeginRenderToTexture(Texture* texture, uint32_t colour);
    void EndRenderToTexture();

    // Camera jolts come from one source animation ("camerashake"), whose tracks are the kinds of jolt. The
    // source is made again for each name and kept only when it has track names; true when one remains. The
    // forwarders answer false or null without a source.
    bool SetJoltCameraSource(InternedName animation);
    JoltCamera* GetJoltCameraSource() const { return m_jolt; }
    const InternedName* GetJoltNames(int32_t& count) const;
    // Starts a jolt with the camera origin as the listener.
    bool StartJolt(InternedName key, const Vector3d& point, float range, float strength, float speed);
    bool UpdateJolt(float dt, const Vector3d& camera, Vector3d& offset, int32_t angles[3]);

    // The engine clock: frame time in seconds; engine time is their sum, also in rounded milliseconds.
    void SetFrameTime(float seconds);
    float GetFrameTime() const { return m_frameTime; }
    float GetEngineTime() const { return m_engineTime; }
    int32_t GetEngineTimeMs() const { return m_engineTimeMs; }

    // Transforms.
    void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                   float upY, float upZ);
    void SetProjection(float fieldOfView, float xScale, float nearValue, float farValue);
    void GetProjection(float& fieldOfView, float& xScale, float& nearValue, float& farValue) const;
    void SetYon(float farValue);
    void SetProjectionMatrix(const Matrix& matrix);
    // The perspective of SetProjection into out, before x is mirrored; out is left alone when degenerate.
    static void BuildPerspective(Matrix& out, float fieldOfView, float xScale, float nearValue,
                                 float farValue);
    // Null stands for the identity. The same pointer twice sends once, even if the matrix changed between.
    void SetWorldTransform(const Matrix* matrix);
    const Matrix* GetWorldTransform() const { return m_world; }
    // A copy of a world matrix with the camera origin taken from its translation.
    void CameraMatrix(const Matrix& matrix, Matrix& out) const;
    // world x view x projection in world coordinates, recomputed only after a change.
    const Matrix* GetWorldViewProjection();
    // Inclusive corners, clamped to the screen.
    void SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void GetViewport(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    void GetGuardRectangle(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    // The clip rectangle of two-dimensional drawing: top, bottom, left, right.
    void GetScreenClipRect(float& top, float& bottom, float& left, float& right) const;
    void SetScreenWidth(float width);
    void SetScreenHeight(float height);
    float GetScreenWidth() const { return m_screenWidth; }
    float GetScreenHeight() const { return m_screenHeight; }

    const Vector3d& GetCameraOrigin() const { return m_eye; }
    const Vector3d& GetCameraTarget() const { return m_target; }
    const Vector3d& GetCameraUp() const { return m_up; }
    const Matrix& GetView() const { return m_view; }
    const Matrix& GetProjectionMatrix() const { return m_projection; }
    const Matrix& GetViewProjection() const { return m_viewProjection; }
    Frustum& GetFrustum() { return m_frustum; }

    // Screen and visibility.
    bool IsPointOnScreen(const Vector3d& point) const;
    // Returns 1 / w; visible when in front of the camera and within the guard rectangle.
    float ProjectToScreen(const Vector3d& point, ProjectedPoint& out, bool& visible) const;
    // box: minimum x, y, z then maximum x, y, z.
    int FrustumTestBox(const float box[6]) const;
    // The frustum test, which the portal clip regions refine for the two portal codes.
    int VisibilityTestBox(const float box[6], uint32_t portalA, uint32_t portalB) const;
    int ClassifyBox(const Vector3d& minimum, const Vector3d& maximum) override;
    // Outside when the membership names portal spaces none of which is visible; crossing when the camera
    // origin's squared distance is below the radius itself; otherwise the frustum's test of the box around
    // it.
    int ClassifySphere(const Vector3d& centre, float radius, const PortalMembership* membership,
                       float radiusValue) override;
    bool AddOccluder(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                     const Vector3d& d);
    // Adds a clip volume to one of the frustum's regions and switches the clip regions on.
    bool AddClipRegion(int region, const Vector3d points[5], uint32_t w1, uint32_t w2, uint32_t w3,
                       uint32_t w4);
    int GetClipRegionCount() const;
    int GetPreviousOccluderCount() const { return m_previousOccluderCount; }
    float FacingToCamera(const Vector3d& position, const Vector3d& direction) const;

    // Lights.
    void SetGlobalLight(InternedName name);
    void SetGlobalLightRecord(Light* light) { m_globalLight = light; }
    InternedName GetGlobalLightName() const { return m_globalLightName; }
    Light* GetGlobalLight() const { return m_globalLight; }
    bool GetGlobalLightFog(uint32_t& fogColor, float& yon, float& fogStart, float& fogEnd) const;
    // Uploads a light to a device slot, its position camera-relative plus the offset; slot 0 is the sun.
    void ApplyLightSet(uint32_t index, const Light* light, const Vector3d* offset);
    void SetLocalLight(uint32_t index, const Light* light, const Matrix& matrix);
    void DisableLight(uint32_t index);
    // The light set of the section being drawn.
    void SetDrawLight(Light* light) { m_drawLight = light; }
    Light* GetDrawLight() const { return m_drawLight; }
    const Vector3d& GetSunDirection() const { return m_sunDirection; }

    // Render-state blocks.
    void PushRenderState(uint32_t setMask, uint32_t clearMask, uint32_t tFactor, float yon, int32_t zBias,
                         float fogStart, float fogEnd, uint32_t fogColor, int32_t alphaRef, int32_t srcBlend,
                         int32_t destBlend);
    // 0 when nothing was popped or the stack became empty; otherwise the new top is applied and 1 returned.
    int PopRenderState();
    // Applies a block with differences and makes it current.
    void SetRenderState(const RenderState& block);
    // Sends every state of the block and makes it current; nothing without a device.
    void ApplyRenderState(const RenderState& block);
    // The state and light for drawing with a material and an optional per-instance override.
    void BindMaterial(Material* material, CustomMaterial* override);
    // Called as a material goes back to its pool: a later material made at the same address must bind in
    // full.
    void ForgetMaterial(const Material* material);
    const RenderState& GetCurrentState() const { return m_current; }
    int GetStackDepth() const { return m_depth + m_overflow; }

    CustomMaterial& GetOverride(int index) { return m_overrides[index]; }
    void SetOverrideMaterial(Material* material) { m_overrideMaterial = material; }
    Material* GetOverrideMaterial() const { return m_overrideMaterial; }
    Material* GetDebugTextureMaterial() const { return m_debugTexture; }
    // Size factors of screen sprites.
    float GetSpriteScaleX() const { return m_spriteScaleX; }
    float GetSpriteScaleY() const { return m_spriteScaleY; }

    // The device vertex and index buffers: mesh sections' shared buffers, game buffers and the dynamic ones.
    VertexBufferMap& GetVertexBufferMap() { return m_vertexBufferMap; }
    IndexBufferMap& GetIndexBufferMap() { return m_indexBufferMap; }
    VertexBuffer* GetDynamicVertexBuffer(int index) const { return m_dynamicVertices[index]; }
    IndexBuffer* GetDynamicIndexBuffer(int index) const { return m_dynamicIndices[index]; }
    int32_t& DynamicVertexRing() { return m_dynamicVertexRing; }
    int32_t& DynamicIndexRing() { return m_dynamicIndexRing; }

    uint32_t renderFlags = 0;
    uint32_t passFlags = 0;
    // Non-zero stops screen drawing: screen triangle lists and line strips draw nothing.
    uint8_t screenDrawSuppressed = 0;
    // The level of detail every mesh uses while renderFlags has kForcedLod.
    int32_t forcedLevel = 0;

private:
    void UpdateFrustum();
    void ForgetMaterialCaches();
    void InvalidateMaterialCaches();
    void SendRenderState(platform::RenderStateId state, uint32_t value);
    void SendFogDistances(const RenderState& block);
    void SendDistanceFade(const RenderState& block);
    void ApplyWireframeOverride();
    // Makes the device buffers live on the current device and the dynamic buffers that are missing.
    void CreateDeviceBuffers();
    void ReleaseDynamicBuffers();
    void DrawWireLines(int lines);
    // Binds the material's vertex shader, or sets the fixed-function format when it has none or it refuses.
    void ChooseShader(Material* material, CustomMaterial* override, uint32_t fvf);
    // The rectangle an animated first stage gives a frame, and the material to draw with.
    Material* AnimatedFrame(Material* material, int32_t frame, float rectangle[4], bool keepOnSame) const;
    void DrawUser(Material* material, CustomMaterial* override, int32_t type, uint32_t indexCount,
                  const uint16_t* indices, uint32_t vertexCount, const void* vertices, uint32_t fvf,
                  uint32_t stride);

    platform::Device* m_device = nullptr;
    const Matrix* m_world;
    Matrix m_view;
    Matrix m_projection;
    Matrix m_frustumView;
    Matrix m_viewProjection;
    Matrix m_worldView;
    Matrix m_worldViewProjection;
    RenderApp* m_application = nullptr;

    float m_near = 0.0f;
    float m_fieldOfView = 0.0f;
    float m_inverseFieldOfView = 0.0f;
    float m_xScale = 0.0f;
    float m_far = 1024.0f;
    float m_countedFieldOfView = 1.0f;
    Vector3d m_countedPosition;

    // The block in force and the stack; pushes past the stack's depth are counted in m_overflow.
    RenderState m_current;
    RenderState m_stack[kStackDepth];
    int m_depth = 0;
    int m_overflow = 0;

    // Values last sent to the device.
    int32_t m_sentSrcBlend = 0;
    int32_t m_sentDestBlend = 0;
    int32_t m_sentAlphaRef = 0xFFFF;
    uint32_t m_sentTFactor = 0xFFFFFFFF;
    float m_sentFogStart = 0.0f;
    float m_sentFogEnd = 0.1f;

    // What the last material binding was made with.
    Material* m_lastMaterial = nullptr;
    CustomMaterial* m_lastOverride = nullptr;
    const RenderState* m_lastBlock = nullptr;

    float m_screenWidth = 0.0f;
    float m_screenHeight = 0.0f;
    float m_halfWidth = 0.0f;
    float m_halfHeight = 0.0f;
    int32_t m_guard[4] = {};
    int32_t m_viewport[4] = {};
    float m_clipTop = 0.0f;
    float m_clipBottom = 0.0f;
    float m_clipLeft = 0.0f;
    float m_clipRight = 0.0f;

    // The index buffers first: section index buffers made by the vertex buffers' placements come from them.
    IndexBufferMap m_indexBufferMap;
    VertexBufferMap m_vertexBufferMap{m_indexBufferMap};
    VertexBuffer* m_dynamicVertices[kDynamicVertexBuffers] = {};
    IndexBuffer* m_dynamicIndices[kDynamicIndexBuffers] = {};
    int32_t m_dynamicVertexRing = 0;
    int32_t m_dynamicIndexRing = 0;

    CustomMaterial m_overrides[kOverrideCount];
    Frustum m_frustum;
    int m_previousOccluderCount = 0;

    InternedName m_globalLightName;
    Light* m_globalLight = nullptr;
    Light* m_drawLight = nullptr;
    Light* m_defaultDrawLight = nullptr;
    const Light* m_lastLight = nullptr;
    Vector3d m_sunDirection;

    uint32_t m_clearColor = kDefaultClearColor;
    Vector3d m_eye;
    Vector3d m_target;
    Vector3d m_up;
    float m_frameTime = 0.0f;
    float m_engineTime = 0.0f;
    int32_t m_engineTimeMs = 0;
    float m_spriteScaleX = 345.0f;
    float m_spriteScaleY = 345.0f;

    Material* m_overrideMaterial = nullptr;
    Material* m_debugTexture = nullptr;
    Material* m_nullMaterial = nullptr;
    Material* m_debugMaterial = nullptr;
    ObjectPool<WireTriangle> m_wires;
    bool m_wiresReady = false;
    DebugWireQueue* m_previousWireQueue = nullptr;
    SpriteVertex m_wireLines[kWireTrianglesPerDraw * 6];
    void* m_window = nullptr;
    bool m_deviceAbsent = true;
    bool m_inScene = false;
    bool m_gammaMissingReported = false;
    bool m_matricesChanged = true;
    // A material's vertex program was bound last; the fixed-function path unbinds it.
    bool m_programBound = false;

    // What a render to texture puts back.
    struct SavedView {
        Vector3d eye, target, up;
        int32_t viewport[4] = {};
        float fieldOfView = 0.0f, xScale = 0.0f, nearValue = 0.0f, farValue = 0.0f;
        const Matrix* world = nullptr;
        platform::Surface* renderTarget = nullptr;
        platform::Surface* depth = nullptr;
        platform::Surface* textureSurface = nullptr;
    } m_saved;
    JoltCamera* m_jolt = nullptr;
};

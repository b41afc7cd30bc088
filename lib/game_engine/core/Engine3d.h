// The game's one door into the 3D engine: start-up, frame and shutdown, and the members of every engine
// facility.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineInitParams.h"

#include <cstdint>

namespace platform {
class Device;
}
class AudioServices;
class RenderApp;
struct Matrix;
struct ProjectedPoint;
struct Quaternion;
struct ScreenVertex;
struct Vector3d;

// Holds no data: every engine singleton lives in a global of its own, made by the constructor. Members that
// take handles check them first (EngineHandleCheck.h) and return 0, false or null on a bad one.
class Engine3d {
public:
    // The start-up sequence: the memory manager first, the command parser before every keyword family, the
    // performance monitor last.
    explicit Engine3d(EngineInitParams params);
    // Releases the performance monitor; everything else stays until the process ends.
    ~Engine3d();
    Engine3d(const Engine3d&) = delete;
    Engine3d& operator=(const Engine3d&) = delete;

    // The engine, or null before it is constructed.
    static Engine3d* Get();

    // Start-up, device and frame.

    // Registers the application whose callbacks the engine runs; before InitResources, or its start-up
    // callback is lost.
    void SetRenderApp(RenderApp* application);
    void SetAudioServices(AudioServices* services);
    void SetWindowHandle(void* window);
    void* GetWindowHandle();
    void SetScreenWidth(float width);
    void SetScreenHeight(float height);
    float GetScreenWidth();
    float GetScreenHeight();
    void SetDevice(platform::Device* device);
    // Takes the device again after a reset, reopening an open scene on it; returns 0.
    int RestoreDevice(platform::Device* device);
    // Before a device reset: ends an open scene and releases what the renderer and materials hold of the
    // device; returns 0.
    int ReleaseDeviceResources();
    platform::Device* GetDevice();
    // The second start-up stage, once the device exists: the resource factories and their lists, then the
    // application's start-up callback, whose result it returns.
    bool InitResources();
    // The frame time in seconds; the engine time grows by it.
    void SetFrameTime(float seconds);
    float GetFrameTime();
    void SetFrameRate(float framesPerSecond);
    float GetFrameRate();
    // The engine's frame step, ending with the application's per-frame callback, whose result it returns
    // (false without an application).
    bool EndFrame();
    bool BeginScene();
    // Closes the scene, then frees the deferred mesh sequences and runs the texture step; true.
    bool EndScene();
    // Calls the application's shutdown callback when one is registered.
    void NotifyAppShutdown();
    // The one sphere-pack system, kept in its process-wide pointer: made once by the program's start-up (a
    // second call keeps the system there is) and destroyed at shutdown.
    void CreateSpherePackSystem();
    void DestroySpherePackSystem();

    // Time of day (nothing before the dynamic lights exist).

    // The day's clock and the time of day both become the value, in seconds since midnight.
    void SetTimeOfDay(float seconds);
    // Game seconds per real second.
    void SetTimeOfDayRate(float rate);

    // Camera, projection and screen tests.

    // The camera from an eye point, a target point and an up vector; always 0.
    int SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                  float upY, float upZ);
    void GetCameraPosition(Vector3d& out);
    void GetCameraTarget(Vector3d& out);
    // Field of view in radians, aspect ratio, near and far plane; always 0.
    int SetProjection(float fieldOfView, float aspect, float nearValue, float farValue);
    void GetProjection(float& fieldOfView, float& aspect, float& nearValue, float& farValue);
    // Inclusive corners, clamped to the screen.
    void SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void GetViewport(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
    // The device world transform; null is the identity, the same pointer twice is not sent again. Always 0.
    int SetWorldTransform(const Matrix* matrix);
    // 1 inside, 2 crossing, 3 outside the view frustum (or behind an occluder).
    int FrustumTestBox(const Vector3d& minimum, const Vector3d& maximum);
    // In front of the camera and within 40 pixels of the viewport.
    bool IsPointOnScreen(const Vector3d& point);
    // The point's reciprocal depth, its screen record and whether it lands in the guard rectangle; -1 when
    // the point or the record is null.
    float ProjectToScreen(const Vector3d* point, ProjectedPoint* out, bool* onScreen);
    // Within the world's bounds: -2040 to 10240 in x and y, -2040 to 2048 in z, bounds included.
    bool IsInsideWorld(const Vector3d& point);

    // Render states, clears and flushes. Each push derives its state from the top of the renderer's stack;
    // the values not named are texture factor 0xFFFFFFFF, yon 1024, depth bias 0, fog 0.1 to 0.9 in white,
    // alpha reference 0 and blending source alpha over inverse source alpha.

    void PushRenderState(uint32_t setMask, uint32_t clearMask);
    // Fog and yon forced on (0x810) with the given yon and fog; nothing cleared.
    void PushRenderStateEx(uint32_t setMask, float yon, float fogStart, float fogEnd, uint32_t fogColor);
    // The texture factor forced on (0x4000) with the given value.
    void PushRenderStateValue(uint32_t setMask, uint32_t clearMask, uint32_t textureFactor);
    // Texture factor and yon forced on (0x4800) with the given values.
    void PushRenderStateValues(uint32_t setMask, uint32_t clearMask, uint32_t textureFactor, float yon);
    void PopRenderState();
    // Sends the current state again whole, with the material caches forgotten.
    void ReapplyRenderState();
    // Queued overlay sections draw blended with the alpha value as texture factor until the pass ends.
    void BeginTranslucentPass(uint32_t alpha);
    // Flushes the opaque lists (the overlay with them) and pops the pass's state; false.
    bool EndTranslucentPass();
    // Texture stages 0 and 1 without mip-map blur (bias -10, linear magnification, top level only), and the
    // bias back to 0.
    void BeginSharpTextures();
    void EndSharpTextures();
    void ClearDepth();
    // The render target to the renderer's clear colour, or to an ARGB colour.
    void ClearTarget();
    void ClearTargetColor(uint32_t colour);
    // The renderer's clear colour (ARGB).
    void SetClearColor(uint32_t colour);
    void FlushMeshRender();
    void FlushMeshRenderSorted();
    void RenderPipelines();
    // Stops the gamma fades and applies the neutral ramp.
    void ResetGamma();
    // The render-detail class (0 to 8); a change makes every material choose its variant again.
    void SetRenderDetail(uint32_t detailClass);
    uint32_t GetRenderDetail();

    // The renderer's debug flags: each member sets its bits for true and clears them for false.

    // Bit 0x1; switching it off also puts the device back to solid fill.
    void SetWireframe(bool on);
    // Bit 0x20 with the first value, bit 0x8000 with the second.
    void SetDebugFlags32And32768(bool first, bool second);
    void SetDebugFlag64(bool on);
    void SetDebugFlag2048(bool on);
    void SetDebugFlag4096(bool on);
    // Bit 0x2000 with the level every mesh uses while it is on; switching on counts a view change, so cached
    // levels are chosen again. Switching off keeps the stored level.
    void SetForcedLOD(bool on, int32_t level);
    // Runs a script text line by line through the engine command parser, with bit 0x10000 on meanwhile; true.
    bool ExecuteScript(const char* text);

    // Debug drawing: wire triangles queued with a lifetime in seconds (0 draws once), drawn by
    // RenderDebugTris. Colours are ARGB; their alpha is made opaque.

    // Draws the queued triangles, ageing them by the frame time; nothing while debug bit 0x400 is set.
    void RenderDebugTris(float frameTime);
    void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                    float lifetime);
    void DebugCross(const Vector3d& point, uint32_t colour, float lifetime);
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime);
    // A sphere as the sphere-pack debug view draws it; the user word is not drawn.
    void DebugRenderSphere(const Vector3d& centre, int32_t userWord, float radius, uint32_t colour,
                           float lifetime);
    // An axis-aligned box between two corners.
    void DebugBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t colour, float lifetime);
    // The box moved by a matrix.
    void DebugWireBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& matrix, uint32_t colour,
                      float lifetime);
    // The box rotated by a quaternion and placed at a position.
    void DebugOrientedBox(const Vector3d& minimum, const Vector3d& maximum, const Vector3d& position,
                          const Quaternion& rotation, uint32_t colour, float lifetime);
    // count - 1 connected lines through screen vertices; nothing for fewer than two, without vertices, or
    // while screen drawing is suppressed.
    void DrawScreenLineStrip(int count, const ScreenVertex* vertices);
    // The key '|' switches the performance log on and off; every key is returned unchanged.
    int OnDebugKey(int key);

    // Performance monitor.

    // Formats a text (cut to 8 KB) into the performance log.
    void LogPerformance(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetRenderLayerOn(uint32_t layer);
    void SetRenderLayerOff(uint32_t layer);
    bool IsRenderLayerOn(uint32_t layer);
    // True when it switched the layer on.
    bool ToggleRenderLayer(uint32_t layer);
    // The processor clock in cycles per second, for the monitor's timers and log.
    void SetCpuClock(float cyclesPerSecond);
    // A typed command line, run with only the monitor's own keywords allowed; never used as a format.
    void ExecutePerformanceCommand(const char* text);
    // The oldest kept monitor message without one trailing line feed, or null; valid until the next call.
    const char* PopMessage();
    void StartPerformanceTimer(int timer);
    void StopPerformanceTimer(int timer);

    // A member with an empty body that the game calls: false whatever the handle.
    bool ReturnFalse(EngineHandle* handle);

    // Test support: releases every engine singleton in the reverse order of start-up (the engine itself
    // included), so that a test can build another engine in the same process. The program never calls it.
    static void DestroySingletons();
};

// The game's one door into the 3D engine: start-up, frame and shutdown, and the members of every engine
// facility.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineInitParams.h"
#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class Device;
}
class AudioServices;
struct EngineStatistics;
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
    // Counts the engines built in this process; the members' shared results start again with each.
    static uint32_t GetGeneration();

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
    // The statistics display's record; this engine keeps none.
    const EngineStatistics* GetStatistics() const { return nullptr; }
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
    // Selects the set of hour lights of that name from the list "timeofday".
    void SetTimeOfDaySet(InternedName setName);
    // Seconds since midnight; 0 before the dynamic lights exist.
    float GetTimeOfDay();
    // The clock moves on by the step times the rate; with apply, the hour lights around the new time are
    // blended into the global light. False before the dynamic lights exist.
    bool AdvanceTimeOfDay(float seconds, bool apply);

    // Materials (Engine3dMaterials.cpp). Material handles are type 10; on a bad handle a member returns
    // 0, false or null, or leaves its shared holder as it was.

    // The material of that name, made from the list "materials" or from the name when new; null when the
    // pool is exhausted.
    EngineHandle* LocateMaterial(InternedName name);
    bool ReleaseMaterial(EngineHandle* material);
    // False when no material of that name is held.
    bool ReleaseNamedMaterial(InternedName name);
    // The shared name holder: "null" until a call succeeds, then the last material's name.
    InternedName GetMaterialName(EngineHandle* material);
    // The size of the stage's texture, 0 x 0 without one; false for a stage outside the material.
    bool GetMaterialSize(EngineHandle* material, int32_t stage, int32_t& width, int32_t& height);
    // The material's keyword text, in a shared buffer emptied at each call.
    const char* Dissassemble(EngineHandle* material);
    EngineHandle* CreateMaterialFromTexture(InternedName name, EngineHandle* texture);
    uint32_t GetSurfaceType(EngineHandle* material);
    void SetSurfaceType(EngineHandle* material, uint32_t surfaceType);
    // The stage's texture becomes the texture of that name; false for a stage outside the material.
    bool ForceTexture(EngineHandle* material, int32_t stage, InternedName textureName);
    // The surface type numbers 0 to 47 by name (case ignored; 0 when none matches) and their names
    // ("default" outside 0..47).
    int32_t GetSurfaceTypeByName(const char* name);
    const char* GetSurfaceTypeName(int32_t surfaceType);
    // The texture names of the material's set stages in stage order, then its detail texture when its tile
    // rate is not 0; the list is shared and replaced by the next call.
    const InternedName* GetMaterialTextures(InternedName materialName, int32_t& count);
    // The held materials whose names begin with the pattern (case ignored), in the factory's order; null
    // with the count and the previous list kept when none matches.
    EngineHandle* const* FindMaterials(const char* pattern, int32_t& count);
    // The names of the list "materials" beginning with the prefix (case ignored), in list order.
    int32_t FindMaterialNames(const char* prefix, const InternedName*& names);
    // Traces every held material with a missing stage file, then every material made afterwards.
    void VerifyMaterials();
    // Forgets the materials of both names and the texture of the second; the texture removal's result.
    bool ReleaseMapTextures(InternedName materialName, InternedName textureName);

    // Textures and texture packs (Engine3dTextures.cpp). Texture handles are type 19.

    // The texture is held, or "<name>.dds" is in a texture pack.
    bool IsTextureAvailable(InternedName name);
    // A created texture of a texture type, named "dynamic<n>" with n from 1; null when none can be made.
    EngineHandle* CreateDynamicTexture(int32_t textureType);
    bool ReleaseTexture(EngineHandle* texture);
    // The texture type of "<name>.dds" (1 to 53); 0 when it is missing or of no known type.
    int32_t GetTextureTypeId(const InternedName* name, bool& flag);
    // Loads an image file into a paletted image and drops it; whether the load worked.
    bool TestLoadImage(const char* fileName);
    // The pixels of the texture's top level with its size and row pitch; null, the outs untouched, when it
    // has no device texture or the lock fails.
    uint8_t* LockTexture(EngineHandle* texture, int32_t& width, int32_t& height, int32_t& pitch);
    bool UnlockTexture(EngineHandle* texture);
    // Registers a streamed texture pack under its pack bit, replacing the one there; false for a bit without
    // a slot, a file that does not open, or a name that is absolute or holds "..".
    bool AddTexturePack(int32_t packBit, const char* fileName);
    // Binds each entry of a texture flat file to its texture; a map file (bit 0x8000) replaces the previous
    // map's. True only when a file of that name was bound before; false also for a name that is absolute or
    // holds "..".
    bool LoadTextureFlatFile(const char* fileName, int32_t packBit, int32_t deferredMask, int32_t preload);
    // Makes the texture when absent, counts a reference and loads it now; true.
    bool PreloadTexture(const char* name);
    // Bytes of the textures whose pack bits meet the mask, and how many of them have any.
    int64_t GetTexturePackUsage(int32_t packMask, int32_t& count);
    void SetTextureMemoryBudget(int32_t bytes);
    void SetTextureDetail(int32_t value);
    // Pack textures load one size smaller while set, never while the device lacks DXT5 textures.
    void SetHighTextureQuality(int32_t on);
    void SetTextureReleaseAllowed(bool allowed);
    // The device's estimate of free texture memory in bytes; 0 without a device.
    uint32_t GetAvailableTextureMemory();

    // Game vertex buffers (Engine3dVertexBuffers.cpp), handles of type 13, drawn as triangle lists.

    // A buffer of count vertices of a vertex format, filled from data (zeros when null), whose draw uses
    // drawCount vertices; null when it can't be made.
    EngineHandle* CreateVertexBuffer(int32_t format, const void* data, int32_t count, int32_t drawCount);
    bool ReleaseVertexBuffer(EngineHandle* buffer);
    void* LockVertexBuffer(EngineHandle* buffer);
    bool UnlockVertexBuffer(EngineHandle* buffer);
    // Unlocks; later draws use that many triangles (kept within the buffer).
    bool UnlockVertexBuffer(EngineHandle* buffer, int32_t triangles);
    // Draws the buffer with the material: that many triangles, or the stored count.
    bool RenderVertexBuffer(EngineHandle* buffer, EngineHandle* material, int32_t triangles);
    bool RenderVertexBuffer(EngineHandle* buffer, EngineHandle* material);

    // Lights (Engine3dLights.cpp). Dynamic-light handles are type 20.

    // A dynamic light of the named light at the position; null when the light is unknown or the pool is
    // empty.
    EngineHandle* CreateDynamicLight(InternedName lightName, const Vector3d& position);
    // The light leaves at once, or fades out over the seconds given when it is a timed light.
    bool ReleaseDynamicLight(EngineHandle* light, float fadeSeconds);
    bool SetDynamicLightPosition(EngineHandle* light, const Vector3d& position);
    // Posts the light for this frame; past 128 posts a post is dropped. True for a good handle.
    bool PostDynamicLight(EngineHandle* light);
    // Ages the dynamic lights and sends the nearest to the device; false before they exist.
    bool UpdateDynamicLights(float seconds);
    // The scene's global light becomes the light of that name, made when the list has none; its handle.
    EngineHandle* SetGlobalLight(InternedName name, int32_t unused = 0);
    // "null" until a global light is set.
    InternedName GetGlobalLightName();
    // The fog of a directional global light and true; another type gives false with the outs untouched;
    // without a global light false with the defaults 0xFFFFFFFF, 8192, 0.1 and 1.
    bool GetGlobalLightFog(uint32_t& fogColor, float& yon, float& fogStart, float& fogEnd);
    // The light set is the global light, with a colour kept beside it for the caller (white at start).
    void GetLightSet(InternedName& name, float& red, float& green, float& blue);
    void SetLightSet(InternedName name, float red, float green, float blue);

    // Flat files (Engine3dFlatFiles.cpp), handles of type 27.

    // An empty flat file of that path to build; nothing is opened.
    EngineHandle* CreateFlatFile(const char* fileName);
    // The flat file opened whole, result its entry count; null and 0, nothing kept, when it does not open.
    EngineHandle* OpenFlatFile(const char* fileName, int32_t& result);
    bool ReleaseFlatFile(EngineHandle* flatFile);
    // Appends the named file's bytes; 0 when nothing could be read.
    int32_t AddToFlatFile(EngineHandle* flatFile, const char* fileName);
    // Writes the flat file; the entries written, 0 on failure.
    int32_t SaveFlatFile(EngineHandle* flatFile);
    // The entry's bytes and length, null and 0 when absent. The bytes of a streamed flat file are its own
    // copy, valid until its next call or its release.
    const uint8_t* LocateFlatFile(EngineHandle* flatFile, InternedName entryName, int32_t& length);

    // Uber meshes and uber animations (Engine3dUberFiles.cpp). Uber mesh handles are type 28.

    EngineHandle* CreateUberMesh(InternedName name);
    // Adds a mesh system to the uber mesh being built; 0 for a name longer than 62 characters or a system
    // that does not load.
    int32_t AddToUberMesh(EngineHandle* uberMesh, InternedName systemName);
    bool ReleaseUberMesh(EngineHandle* uberMesh);
    // Loads "<name>.ubr" and its mesh systems, mapped when asked; 0 on failure.
    int32_t LoadUberMesh(EngineHandle* uberMesh, bool mapped);
    // The same for the uber mesh named at start-up; false when none was.
    bool LoadUberMesh(bool mapped);
    int32_t SaveUberMesh(EngineHandle* uberMesh);
    // Writes the uber mesh's sizes to the engine trace.
    bool ReportUberMesh(EngineHandle* uberMesh);
    // A new, empty uber animation set of that name; true.
    bool BeginUberAnimations(InternedName name);
    // False when no set is being built.
    bool AddToUberAnimations(InternedName animationName);
    // Writes the set being built to "<name>.ubr" and drops it; false when there is none.
    bool SaveUberAnimations();
    // Reads "<name>.ubr", mapped when asked, and hands out its animations; true.
    bool LoadUberAnimations(InternedName name, bool mapped);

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
    // Fades toward new gamma settings at the fader's default rates: brightness as given, contrast as the
    // setting times 64, and the three colour values.
    void SetGammaBrightness(float brightness);
    void SetGammaContrast(float contrast);
    void SetGammaColour(float red, float green, float blue);
    // Advances the gamma fades by the frame time.
    void UpdateGamma(float dt);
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

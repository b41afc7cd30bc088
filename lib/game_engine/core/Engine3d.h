// The game's one door into the 3D engine: start-up, frame and shutdown, and the members of every engine
// facility.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineInitParams.h"
#include "game_engine/core/EngineMemberRecords.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Device;
}
class AnimationAudioCallback;
class AnimationListener;
class AudioServices;
class DynamicLightFactory;
struct EngineStatistics;
struct LeafNodeExtra;
struct LeafNodeInfo;
struct LightModifier;
class GeometryCallback;
class MaterialListCallback;
struct MeshItemDescription;
class MeshReport;
class RaytraceCallback;
class RenderApp;
class ScriptEventReceiver;
class SpherePackListener;
class SurfaceSource;
class SurfaceTypeProvider;
struct Matrix;
struct CollisionTri;
struct PlacedObject;
struct SphereContact;
struct ZoneBox;
struct ZoneCylinder;
struct ZoneSphere;
struct RaytraceTask;
struct ProjectedPoint;
struct Quaternion;
struct ScreenVertex;
struct EffectScriptEvent;
struct SpherePackContext;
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
    // The record the game lays over the time of day's light each time it is blended (weather, storms);
    // null before the dynamic lights exist.
    LightModifier* GetLightingOverride();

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
    // Fades toward new gamma settings at the fader's default rates, each channel only when the value differs
    // from its current one: the gamma as given, the offset as the setting times 64, and the three colour
    // scales.
    void SetGamma(float gamma);
    void SetGammaOffset(float offset);
    void SetGammaColor(float red, float green, float blue);
    // Advances the gamma fades by the frame time.
    void UpdateGamma(float dt);

    // Decals and projected shadows (Engine3dDecals.cpp).

    // Draws the frame's decals with the renderer's frame time, then the queued shadows; false when no
    // shadow was drawn.
    bool RenderDecalsAndShadows();
    // The decal package names (count excludes the terminating empty name).
    const InternedName* GetDecalPackageNames(int32_t& count);
    int32_t GetDecalSurfaceType(const Vector3d& point);
    // Weakens the decals of either texture within the radius; true.
    bool FadeDecalsNear(const char* texture, const char* otherTexture, const Vector3d& point, float radius,
                        float amount);
    // Marks the package's decals within 1 unit of the point for removal; true when any was.
    bool RemoveDecalsNear(const char* package, const Vector3d& point);
    // Marks the hit with the named package; false for an unknown name or when no mark was added.
    bool PlaceDecalByName(const char* package, RaytraceTask* hit);
    // The same by package name, 1 when a mark was added; 0 when no package has the name.
    int32_t AddDecalAt(InternedName package, RaytraceTask* hit);
    // 0 switches decals off; the system detail level sets it.
    void SetDecalDetail(int32_t detail);
    int32_t GetDecalDetail();
    // The map's answer to the surface type of terrain hits; null removes it.
    void SetSurfaceTypeProvider(SurfaceTypeProvider* provider);
    // Removes every decal (the world is being reset).
    void ClearAllDecals();
    // 0 no shadows, 4 render-to-texture shadows allowed, anything else projected shadows only; true.
    bool SetShadowMode(int32_t mode);
    int32_t GetShadowMode();
    // Returns the switch as given.
    bool SetShadowsEnabled(bool enabled);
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

    // Mesh systems (Engine3dMeshSystems.cpp), handles of type 1. The list members share one array of
    // kListCapacity entries, replaced by the next list call; their count is 0 on any failure.

    static constexpr int32_t kListCapacity = 8192;
    static constexpr int32_t kMaterialNameCapacity = 1023;
    static constexpr int32_t kBoneNameCapacity = 255;

    // The mesh factory's system of that name, loaded from "<name>.msh" when new (newlyLoaded set); null for
    // "null", a name the loaded uber mesh lacks, or a file that does not load.
    EngineHandle* LocateMeshSystem(InternedName name, bool& newlyLoaded);
    // A new empty system to build, with an empty portal system when asked; not registered by name.
    EngineHandle* CreateMeshSystem(InternedName name, bool withPortalSystem);
    // False when no system of that name is registered.
    bool ReleaseNamedMeshSystem(InternedName name);
    // The bone names of the named system's skeleton, then a null end marker: "root" alone without
    // skeletons; else its only skeleton, the one of the same name, the first whose name does not end in two
    // digits, or the last. At most 255 names; null when the system is unknown.
    const char* const* GetBoneNames(const char* meshSystemName, int32_t& count);
    // While on, both AddTri members take triangles of the fat vertex format (6) as added without adding them.
    void SetSkipFatTriangles(bool on, int32_t unused);
    // The report text of the named system (empty when unknown), its statistics copied to the summary when
    // given (MeshReport::kWordCount words).
    const char* GetMeshSystemReport(const char* meshSystemName, int32_t* summary);
    // The same report, as the report object.
    const MeshReport* GetMeshSystemTextureReport(const char* meshSystemName);

    EngineHandle* LocateMesh(EngineHandle* system, InternedName meshName);
    bool RenderMeshSystem(EngineHandle* system, const Matrix* transform, const Vector3d& viewPoint);
    // The stored box: minimum corner, then maximum corner.
    bool GetMeshSystemBound(EngineHandle* system, Vector3d& minimum, Vector3d& maximum);
    bool PerformCallbacks(EngineHandle* system, GeometryCallback* receiver);
    // 1 when the system has skeletons.
    int32_t HasSkeleton(EngineHandle* system);
    // Frees a system made by CreateMeshSystem.
    bool ReleaseMeshSystem(EngineHandle* system);
    // Finalises what was added for drawing.
    bool CollectMeshSystem(EngineHandle* system);
    // Writes "<name>.msh"; withCollision marks the system as having a collision representation file first,
    // option asks for the triangle tree.
    bool SaveMeshSystem(EngineHandle* system, bool withCollision, int32_t option);
    bool SetUserData(EngineHandle* system, int32_t size, const void* bytes);
    const void* GetUserData(EngineHandle* system, int32_t& size);
    // A skeleton of the bone records, with its override list, added under its name.
    bool AddSkeleton(EngineHandle* system, const char* skeletonName, int32_t boneCount,
                     const EngineBoneRecord* bones, int32_t overrideCount,
                     const EngineBoneOverride* overrides);
    // False without a description.
    bool AddMeshItem(EngineHandle* system, const MeshItemDescription* description);
    // One triangle of three vertex records of the format into the mesh, in the material's section.
    bool AddTri(EngineHandle* system, const char* meshName, const char* materialName, int32_t vertexFormat,
                const void* a, const void* b, const void* c);
    // The same with a material handle, checked before the system.
    bool AddTri(EngineHandle* system, EngineHandle* material, const char* meshName, int32_t vertexFormat,
                const void* a, const void* b, const void* c);
    bool AddTriLOD(EngineHandle* system, const char* meshName, const char* materialName, int32_t vertexFormat,
                   const void* a, const void* b, const void* c, int32_t level);
    bool AddQuickTri(EngineHandle* system, EngineHandle* material, int32_t vertexFormat, const void* a,
                     const void* b, const void* c);
    // The shared name holder: "null" until a call succeeds, then the last system's name.
    InternedName GetMeshSystemName(EngineHandle* system);
    // Sets or clears the system's collision-representation flag.
    bool SetCollisionRepFlag(EngineHandle* system, bool on);
    bool AddContour(EngineHandle* system, int32_t pointCount, const float* points);
    int32_t GetContourCount(EngineHandle* system);
    // Null and 0 for an index outside the contours.
    const Vector3d* GetContour(EngineHandle* system, int32_t index, int32_t& pointCount);
    // A named bone of the system's skeletons: its reference position and angles.
    bool LocateMeshSystemPosition(EngineHandle* system, InternedName name, Vector3d& position,
                                  int32_t angles[3]);
    // Every section's material to the receiver. A mesh-sequence handle lists its mesh system's (false
    // without one).
    bool GetMaterialList(EngineHandle* handle, MaterialListCallback* receiver);
    // The system's material names (at most 1023), then a null end marker; null when it has none.
    const char* const* GetMaterialList(EngineHandle* system, int32_t& count);
    // Draws the system's collision representation; false without one.
    bool RenderCollisionRepresentation(EngineHandle* system, const Matrix* transform, int32_t highlight);
    EngineHandle* GetCollisionRepresentation(EngineHandle* system);
    // Mesh names; null when there are none.
    const char* const* GetMeshes(EngineHandle* system, int32_t& count);
    // The section material names of the mesh at that place in GetMeshes' list.
    const char* const* GetMeshSections(EngineHandle* system, int32_t meshIndex, int32_t& count);
    // "TriangleList : <format> : <n> vertices : <n> bytes." of the mesh's section of the material, also
    // into text, with its vertex bytes; null when there is none.
    const char* GetMeshSectionInfo(EngineHandle* system, InternedName meshName, InternedName materialName,
                                   const char*& text, int32_t& vertexBytes);
    const char* const* GetSkeletons(EngineHandle* system, int32_t& count);
    // Three rows per bone (name, reference key, parent) and per mesh entry; null for an unknown skeleton.
    const char* const* GetSkeleton(EngineHandle* system, InternedName skeletonName, int32_t& count);
    // The portal system's names: the system's own first, then each region's in ascending space code; null
    // without a portal system.
    const char* const* GetRegions(EngineHandle* system, int32_t& count);
    // The portal descriptions of the region at that place in GetRegions' list (place 0: the portals in from
    // the outside); null for a place outside the list or a region without portals.
    const char* const* GetPortals(EngineHandle* system, int32_t regionIndex, int32_t& count);
    // The mesh items the portal system lists for the region at that place in GetRegions' list (it lists
    // none); null for a place outside the list.
    const char* const* GetMeshItems(EngineHandle* system, int32_t regionIndex, int32_t& count);

    // Mesh sequences (Engine3dMeshSequences.cpp), handles of type 0.

    EngineHandle* CreateMeshSequence(InternedName meshSystemName);
    EngineHandle* CreateMeshSequence(int32_t uniqueId, InternedName meshSystemName);
    EngineHandle* GetMeshSequenceFromGuid(int32_t uniqueId);
    bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye);
    // The sequence leaves at once and is freed at the scene's end; its handle fails from now on.
    bool ReleaseMeshSequence(EngineHandle* sequence);
    // False when the sequence runs no animation.
    bool ProcessAnims(EngineHandle* sequence, float seconds);
    InternedName GetMeshSequenceName(EngineHandle* sequence);
    int32_t GetMeshSequenceGuid(EngineHandle* sequence);
    // An animation-system handle of the sequence for the package; null when the package is unknown.
    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName);
    bool RenderSkeleton(EngineHandle* sequence, InternedName boneName);
    bool HasBone(EngineHandle* sequence, InternedName boneName);
    int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName);
    // A shared text, replaced by the next call.
    const char* GetBoneInfo(EngineHandle* sequence, InternedName boneName);
    // The child's root on the parent's bone of that name.
    bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone);
    // The child's bone on the parent's; an attachment rule for the pair turns the parent's bone.
    bool AttachSequence(const SequenceAttachment& attachment);
    bool DetachSequence(EngineHandle* sequence);
    bool SetSkin(EngineHandle* sequence, const char* skin, const char* suffix, const char* tag);
    bool SetSkin(EngineHandle* sequence, const char* skin, const char* tag);
    bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t unused);
    bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t unused);
    bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char* tag);
    bool RemoveMaterial(EngineHandle* sequence, const char* tag);
    bool SwapMaterial(EngineHandle* sequence, const char* from, const char* to, const char* tag);
    bool SetSpeedRollUV(EngineHandle* sequence, EngineHandle* material, float speedU, float speedV);
    bool SetSpeedRotateUV(EngineHandle* sequence, EngineHandle* material, float speed);
    // Bone queries: false, the out untouched, for a bone outside the sequence's.
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out);
    bool GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3]);
    bool GetBoneQuat(EngineHandle* sequence, int32_t bone, Quaternion& out);
    bool GetSkeletonBonePos(EngineHandle* sequence, InternedName boneName, Vector3d& out);
    // The same by bone index; false for an index outside the skeleton.
    bool GetSkeletonBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out);
    bool GetSkeletonBoneQuat(EngineHandle* sequence, InternedName boneName, Quaternion& out);
    bool ResetRootNodeTransform(EngineHandle* sequence);
    // Pose setters with a bone: false for bone 0 of an attached sequence (its root belongs to the parent).
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const BonePlacement& placement);
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                   const EngineAngles& rotation, const Vector3d& pivot);
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                   const EngineAngles& rotation);
    bool SetPosQuat(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                    const Quaternion& rotation);
    bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position);
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation);
    bool SetQuat(EngineHandle* sequence, int32_t bone, const Quaternion& rotation);
    // Root setters: only an attached sequence's root (bone 0); false for a free sequence.
    bool SetPosRot(EngineHandle* sequence, const BonePlacement& placement);
    bool SetPosRot(EngineHandle* sequence, const Vector3d& position, const EngineAngles& rotation);
    bool SetPosQuat(EngineHandle* sequence, const Vector3d& position, const Quaternion& rotation);
    bool SetPos(EngineHandle* sequence, const Vector3d& position);
    bool SetRot(EngineHandle* sequence, const EngineAngles& rotation);
    bool SetQuat(EngineHandle* sequence, const Quaternion& rotation);
    // The root's scale.
    bool SetPosRot(EngineHandle* sequence, const Vector3d& scale);

    // Render options of mesh sequences; toChildren reaches the attached sequences too.

    // Light modulation is not used: true for a good handle, nothing changes.
    bool SetLightModulation(EngineHandle* sequence, float red, float green, float blue);
    bool ClearLightModulation(EngineHandle* sequence);
    // Alpha above 255 acts as 255; the translucency's result.
    bool SetAlpha(EngineHandle* sequence, int32_t alpha, int32_t sourceBlend, int32_t destBlend,
                  bool toChildren);
    bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren);
    bool SetSecondPassState(EngineHandle* sequence, bool on, bool toChildren);
    bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren);
    // False also for a material name nothing has.
    bool SetSecondPassMaterial(EngineHandle* sequence, InternedName materialName, bool toChildren);
    bool RemoveSecondPassMaterial(EngineHandle* sequence, bool toChildren);
    // 1 when an alpha change starts; 255 for a bad handle.
    int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t sourceBlend,
                                     int32_t destBlend, int32_t toChildren);
    bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName materialName, uint32_t colour,
                                       float fadeIn, float hold, float fadeOut, int32_t toChildren);
    bool SetShadowState(EngineHandle* sequence, bool on);
    bool SetCustomYonState(EngineHandle* sequence, bool on, float distance);
    bool SetFogState(EngineHandle* sequence, bool on);
    bool FadeOutDecals(EngineHandle* sequence, float value);
    bool SetMeshSequenceFlagBit(EngineHandle* sequence, bool on);
    // 1 for a bad handle.
    int32_t GetMeshSequenceFlagBit(EngineHandle* sequence);
    void SetForceFullRes(EngineHandle* sequence, bool on);
    // The distance past which the sequence animates in steps.
    void SetAnimationLODBias(EngineHandle* sequence, float bias);
    // -1 for a bad handle.
    int32_t GetMeshSequenceLOD(EngineHandle* sequence);
    bool CancelSurfaceEffects(EngineHandle* sequence, bool toChildren);

    // Mesh states (Engine3dMeshStates.cpp), handles of type 4.

    bool SetMeshStateGuid(EngineHandle* state, int32_t uniqueId);
    int32_t GetMeshStateGuid(EngineHandle* state);
    bool OpenMeshState(EngineHandle* state);
    bool CloseMeshState(EngineHandle* state);
    bool IsMeshStateOpen(EngineHandle* state);
    bool IsMeshStateClosed(EngineHandle* state);
    // The material the state's swap table puts in place of the material; null when none.
    EngineHandle* GetMeshStateActiveMaterial(EngineHandle* state, EngineHandle* material);
    // The shared name holder: "null" until a call succeeds, then the last state's item name.
    InternedName GetMeshStateName(EngineHandle* state);
    // Either of the item's portal spaces is the outside.
    bool IsMeshStateOutside(EngineHandle* state);
    bool GetMeshStateLocation(EngineHandle* state, Vector3d& position, int32_t angles[3]);
    bool GetMeshStateLocation(EngineHandle* state, Vector3d& position, Quaternion& rotation);
    EngineHandle* GetMeshStateSequence(EngineHandle* state);
    // The leaf node of the state's placement.
    EngineHandle* GetMeshStateParent(EngineHandle* state);
    // A shared text, emptied at each call.
    const char* GetMeshStateInfo(EngineHandle* state);
    // Scope 9 (this state), 10 (its portal space) or 11 (its placement).
    bool AddMeshStateSurfaceEffect(EngineHandle* state, InternedName key, int32_t scope, const char* name);
    bool RemoveMeshStateSurfaceEffect(EngineHandle* state, int32_t scope, const char* name);
    bool FadeInKey(EngineHandle* state, InternedName key, float value, int32_t scope);
    bool FadeOutKey(EngineHandle* state, InternedName key, float value, int32_t scope);
    bool ToggleKey(EngineHandle* state, InternedName key, float value, int32_t scope);
    bool TriggerAnimation(EngineHandle* state, InternedName animation, int32_t scope);
    bool StopAnimation(EngineHandle* state, InternedName animation, int32_t scope);
    bool SetEmitterTimeScale(EngineHandle* state, InternedName key, float value, int32_t scope);
    bool IsVisible(EngineHandle* state);
    bool SetTfactor(EngineHandle* state, uint32_t colour);
    int32_t TriggerScriptEvent(EngineHandle* state, const EffectScriptEvent& event);
    // The placement's interior lighting blends to the light over the seconds.
    bool SetInteriorLighting(EngineHandle* state, InternedName light, float seconds);
    bool SetDestroyedMeshState(EngineHandle* state, bool destroyed);
    bool SetDestroyedMeshState(EngineHandle* state);

    // Animations (Engine3dAnimations.cpp), handles of type 7, and animation systems, handles of type 16.

    EngineHandle* LocateAnimation(InternedName name);
    // An empty animation to build; saved with SaveAnimation.
    EngineHandle* CreateAnimation(InternedName name);
    bool ReleaseAnimation(EngineHandle* animation);
    bool SaveAnimation(EngineHandle* animation);
    // One track from key arrays: curves without motion are left out; with skipStatic a track without any
    // motion is left out whole (still true).
    bool AddAnimationTrack(const AnimationTrackRecord& record);
    // The track names (the shared list array); null when there are none.
    const char* const* GetTracks(EngineHandle* animation, int32_t& count);
    // The animation's information lines on the track.
    const InternedName* GetTrackInfo(EngineHandle* animation, InternedName trackName, int32_t& lineCount);
    // Type 16 only (nothing else, no messages): the sequence releases the system and the handle is freed.
    bool ReleaseAnimationSystem(EngineHandle* system);
    bool ComputeRefPose(EngineHandle* system, int32_t x, int32_t y);
    bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener);
    bool AnimId(EngineHandle* system, int32_t index, InternedName key);
    bool RegisterAudioCallback(EngineHandle* system, AnimationAudioCallback* callback);
    bool ReleaseAllInfluence(EngineHandle* system, int32_t forgetLoop);
    bool HasTrigger(EngineHandle* system, InternedName key);
    // A bad bone template plays the animation without one.
    bool TriggerAnimation(EngineHandle* system, InternedName key, float speed, EngineHandle* boneTemplate);
    bool TriggerAnimation(EngineHandle* system, int32_t index, float speed, EngineHandle* boneTemplate);
    // The key of the when-idle and the restart forms, in records of their own so that the four forms differ
    // by type.
    struct TriggerWhenIdleRecord {
        InternedName key;
    };
    struct TriggerRestartRecord {
        InternedName key;
    };
    // As by key, but false (nothing recorded) while one-shots wait in the queue.
    bool TriggerAnimation(EngineHandle* system, const TriggerWhenIdleRecord& record, float speed,
                          EngineHandle* boneTemplate);
    // Stops the running one-shot, then starts the key from its beginning; true whenever the rate limit let it
    // through.
    bool TriggerAnimation(EngineHandle* system, const TriggerRestartRecord& record, float speed,
                          EngineHandle* boneTemplate);
    bool SetLoopedPlaybackSpeed(EngineHandle* system, float speed);
    // 1.0 for a bad handle.
    float GetLoopedPlaybackSpeed(EngineHandle* system);
    // The package's keys (at most 1024); null when there are none.
    const InternedName* GetTriggerList(EngineHandle* system, int32_t& count);
    EngineHandle* LocateBoneTemplate(InternedName name);
    const char* GetAnimationKey(EngineHandle* system, int32_t index);
    float GetAnimationDuration(EngineHandle* system, InternedName key);
    float GetAnimationDuration(EngineHandle* system, int32_t index);
    bool SetAnimationTime(EngineHandle* system, InternedName key, float time);
    bool SetAnimationTime(EngineHandle* system, int32_t index, float time);
    bool SetAnimationEnd(EngineHandle* system, InternedName key);
    bool SetAnimationEnd(EngineHandle* system, int32_t index);
    // 0 when the package or its entry is unknown.
    float GetPackageAnimationDuration(InternedName packageName, InternedName key);

    // Effects, effect packages and point lights (Engine3dEffects.cpp, Engine3dEffectPackages.cpp,
    // Engine3dPointLights.cpp); decals and shadows are with the render members above (Engine3dDecals.cpp).
    // Effect handles are type 15.

    // Effect definitions (type 3) and effects. CreateEffect and ExecuteEffector give the new effect's handle,
    // lasting or finite, for as long as it runs. Every member below that takes an effect answers a null
    // handle, or one kept past its effect's end, as it answers a bad handle.

    // The definition, its section of the list "effects" compiled on a miss; null when there is none.
    EngineHandle* FindEffector(InternedName name);
    // A bad sequence is dropped and the effect runs free; the bone is used only with a sequence.
    EffectHandle ExecuteEffector(EngineHandle* effector, const Vector3d& position, const EngineAngles& orientation,
                                 EngineHandle* sequence, int32_t bone);
    // A given sequence that fails its check gives null and nothing is made; null position and orientation
    // stand for the origin and no rotation.
    EffectHandle CreateEffect(InternedName name, const Vector3d* position, const EngineAngles* orientation,
                              EngineHandle* sequence, int32_t bone, int32_t mode);
    // True while the effect runs; false for a null handle and for one kept past its effect's end. Asks
    // quietly: a handle that has gone is no fault.
    bool IsEffectAlive(const EffectHandle& effect);
    // The effect ends on its next step.
    bool TerminateEffect(const EffectHandle& effect);
    // A bound effect takes the point as its offset on the bone; a free one moves to the point plus its
    // turned offset, the move becoming its motion. SetModulateColor with a point does the same.
    bool SetEffectPosition(const EffectHandle& effect, const Vector3d& point);
    bool SetModulateColor(const EffectHandle& effect, const Vector3d& point);
    bool SetEffectOrientation(const EffectHandle& effect, const EngineAngles& orientation);
    // The per-frame effects step: the animations' and the addendum's steps, the queued packages, then every
    // effect, run and drawn; true.
    bool UpdateEffects(const Vector3d& camera, float seconds);
    // Every effect step is multiplied by the scale (1 at start); true.
    bool SetEffectTimeScale(float scale);
    float GetEffectTimeScale();
    // The effects running in the three effect lists.
    int32_t GetEffectCount();
    bool SetScriptEventInterface(const EffectHandle& effect, ScriptEventReceiver* receiver);
    // The effect's colour is modulated by the packed colour.
    bool SetModulateColor(const EffectHandle& effect, uint32_t colour);
    // The alpha is fixed at the value.
    void SetGlobalAlpha(const EffectHandle& effect, int32_t alpha);
    // The effect itself while its definition is as it was made; else a new effect of the recompiled
    // definition takes its place and the old one ends. Null when the new one cannot be made.
    EffectHandle GetReprogrammedEffect(const EffectHandle& effect);
    // Runs and draws the effect now; it stays out of the per-frame step. 1; 0 for a bad handle.
    int32_t ExecuteRenderImmediate(const EffectHandle& effect, float seconds);
    // Updates of the effect do nothing from now on.
    bool DisableEffect(const EffectHandle& effect);
    // A fade over the seconds, unless one already runs; 0 seconds or less hides the effect at once. 1; 0 for
    // a bad handle.
    int32_t FadeOut(const EffectHandle& effect, float seconds);
    int32_t FadeIn(const EffectHandle& effect, float seconds);
    // Records a position on a spooled effect's path (a ring of the last 256).
    bool SetEffectPosSpool(const EffectHandle& effect, const Vector3d& position, const EngineAngles& orientation);
    // The path ends at the position; an effect without a path simply ends. 1; 0 for a bad handle.
    int32_t TerminateEffectDeSpool(const EffectHandle& effect, const Vector3d& position,
                                   const EngineAngles& orientation);
    // Releases every effect; true.
    bool ReleaseAllEffects();
    // The effect detail: the most effects of each pool class.
    void SetEffectDetail(int32_t class2Limit, int32_t class1Limit, int32_t class0Limit);

    // Effect packages (type 5). A member that names an effect by index fails, as for a bad handle, when the
    // index is outside the package.

    // A given sequence that fails its check gives null; null also when the list has no such package.
    EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name,
                                      ScriptEventReceiver* receiver);
    // Queues the package for this frame's effects step.
    bool RenderEffectPackage(EngineHandle* package);
    bool ReleaseEffectPackage(EngineHandle* package);
    // Rebuilds the package from its definition as it now stands.
    bool ReCompileEffectPackage(EngineHandle* package);
    bool ToggleEffect(EngineHandle* package, int32_t index);
    bool FadeIn(EngineHandle* package, int32_t index, float seconds);
    bool FadeOut(EngineHandle* package, int32_t index, float seconds);
    bool TriggerEffect(EngineHandle* package, InternedName key);
    bool SetWorldPosition(EngineHandle* package, int32_t index, const Vector3d& position);
    bool SetWorldPositionAndOrientation(EngineHandle* package, int32_t index, const Vector3d& position,
                                        const EngineAngles& orientation);
    bool SetRawColor(EngineHandle* package, int32_t index, uint32_t colour);
    bool SetModulateColor(EngineHandle* package, int32_t index, uint32_t colour);
    bool ChangeEmitter(EngineHandle* package, int32_t index, float interval);
    // -1 when absent or for a bad handle.
    int32_t GetEffectIndex(EngineHandle* package, InternedName key);
    const char* GetActualEffectName(EngineHandle* package, int32_t index);
    int32_t GetBoneIndex(EngineHandle* package, int32_t index);
    // Whether the effect at the index runs forever.
    bool IsInfinite(EngineHandle* package, int32_t index);
    // Every effect of the key fades in, toggles, or fades out (one not yet started is started to fade). A
    // bad handle gives false, false, and true.
    bool FadeInKey(EngineHandle* package, InternedName key, float seconds);
    bool ToggleKey(EngineHandle* package, InternedName key, float seconds);
    bool FadeOutKey(EngineHandle* package, InternedName key, float seconds);

    // Effect point lights: at most eight spheres, kept in the order they were added. True when the key is
    // already there (nothing changes) or the light was added; false when the table is full.
    bool AddEffectPointLight(const Vector3d& position, float radius, int32_t key, bool on);
    // The later lights move down by one; false for an unknown key.
    bool RemoveEffectPointLight(int32_t key);
    bool SetEffectPointLightState(int32_t key, bool on);
    // The current light becomes the first lit light whose sphere holds the position strictly, or none;
    // nothing happens for a null position.
    void SelectEffectPointLight(const Vector3d* position);
    // Empties the table (the world is being reset).
    void ClearEffectPointLights();

    // Quad trees and leaf nodes (Engine3dQuadTrees.cpp). Quad tree handles are type 9, leaf nodes type 8.

    // A tree over the rectangle whose leaves are filed at the given depth; null when it can't be made.
    EngineHandle* CreateQuadTree(float minX, float minY, float maxX, float maxY, int32_t maxDepth);
    bool ReleaseQuadTree(EngineHandle* tree);
    // Places the mesh system under the id; false also when the tree finds no placeable system of its name.
    bool AddQuadTree(EngineHandle* tree, EngineHandle* meshSystem, int32_t id, const Vector3d& position,
                     const Vector3d& scale, const int32_t rotation[3]);
    bool DeleteFromQuadTree(EngineHandle* tree, int32_t id);
    // The triangle under the point: its corners, and the point's z moved onto it; false when none.
    bool GetQuadTreeTri(EngineHandle* tree, Vector3d& point, Vector3d corners[3]);
    // Hands what lies in the box to the callback; false also for a missing corner or callback.
    bool GetMeshCallbacks(EngineHandle* tree, const Vector3d* boxMinimum, const Vector3d* boxMaximum,
                          GeometryCallback* callback, int32_t gatherFlags);
    // The leaf whose portal region holds the point, that region becoming the current one; null when none
    // does, the visible portal codes then holding only the outside (14).
    EngineHandle* LocatePortal(EngineHandle* tree, const Vector3d& point);
    // Draws the tree for the renderer's camera, which is where the eye is.
    bool RenderQuadTree(EngineHandle* tree, const Vector3d& eye);
    // The visitor once per mesh state of every leaf, in leaf and entry order.
    bool GetMeshStates(EngineHandle* tree, const std::function<void(EngineHandle*)>& visitor);
    // The visitor once per leaf, in the tree's order.
    bool TraverseQuadTree(EngineHandle* tree, const std::function<void(EngineHandle*)>& visitor);
    // The leaf's mesh system, or null.
    EngineHandle* GetMeshSystem(EngineHandle* leaf);
    // The leaf's placement matrix.
    bool GetLeafNodePosition(EngineHandle* leaf, Matrix& out);
    bool GetLeafNodeInfo(EngineHandle* leaf, LeafNodeInfo& out);

    // Portals and portal membership (Engine3dPortals.cpp). Portal membership handles are type 24.

    // Draws what is seen from the current portal region (the one LocatePortal found last, or else the leaf's
    // region holding the eye) through the leaf's portals: the visible portal codes start again and list the
    // regions reached, then 14 when a portal shows the outside. When none does, the target is cleared to the
    // colour. Returns whether the outside is seen; true for a bad handle.
    bool RenderFromPortalLocation(EngineHandle* leaf, const Vector3d& eye, uint32_t clearColour);
    // The current region's description, written into text (emptied first); null when the leaf has no portal
    // system or there is no current region.
    const char* GetPortalInfo(EngineHandle* leaf, std::string& text);
    // The current region's name; null when there is none.
    const char* GetPortalRegion(EngineHandle* leaf);
    // The name of the leaf's own portal system; null when it has none.
    const char* GetLeafNodePortalRegion(EngineHandle* leaf);
    // A membership that has never been placed: both slots and its code 37.
    EngineHandle* CreatePortalMembership();
    bool ReleasePortalMembership(EngineHandle* membership);
    // Follows the membership to the position; its current region code, 37 for a bad handle.
    int32_t NewPortalPos(EngineHandle* membership, const Vector3d& position);
    // The codes of both slots; both 37 for a bad handle.
    bool GetPortalMembership(EngineHandle* membership, int32_t& codeA, int32_t& codeB);
    // Of a membership, or of a sphere pack's membership (false without one): either slot is the outside.
    bool IsOutside(EngineHandle* membershipOrSpherePack);
    // Frees the sphere pack's membership; with on, gives it a new one that marks its mesh sequence.
    bool SetSpherePackPortalState(EngineHandle* spherePack, bool on);
    bool SetOutside(EngineHandle* sequence, bool outside);
    // The region code at the point (14 where no placed mesh system's region holds it).
    int32_t GetGroundCode(const Vector3d& position);

    // Sphere packs (Engine3dSpherePacks.cpp), handles of type 11, and their factories, handles of type 12.
    // The position, context and query results are shared records, each replaced by the next call of its
    // member; QuerySpherePacks and GetVisibilityChange share one array of kSpherePackResultCapacity.

    static constexpr int32_t kSpherePackResultCapacity = 400;

    EngineHandle* CreateSpherePackFactory();
    bool ReleaseSpherePackFactory(EngineHandle* factory);
    // A sphere pack of the factory at the position; a guid of 0 takes the factory's next automatic guid.
    // Null when the guid is taken.
    EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius,
                                   void* userData, int32_t guid, const char* name);
    // False when either handle is bad or the sphere pack belongs to another factory.
    bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack);
    // Moves the sphere pack, refiling it when its cell changes; nothing when the position is the last one.
    bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position);
    // The radius is taken even when the position is unchanged.
    bool SetSpherePackPosRadius(EngineHandle* spherePack, const Vector3d& position, float radius);
    // The radius, and the position (with the centre offset) in the out point; 0 and (0, 0, 0) on failure.
    float GetSpherePackPosition(EngineHandle* spherePack, Vector3d& position);
    void* GetSpherePackUserData(EngineHandle* spherePack);
    // True lets ray walks hit the sphere pack, false leaves it out.
    bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable);
    // Null unbinds; a bad sequence handle changes nothing and gives false.
    bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence);
    // A wire sphere, or the wire cylinder of a collision cylinder.
    bool DebugRenderSpherePack(EngineHandle* spherePack, uint32_t colour, float lifetime);
    // The collision cylinder's radius; the next move is always applied.
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius);
    // The centre offset, added to the position from the next move on.
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset);
    bool SetSpherePackRadius(EngineHandle* spherePack, float radius);
    bool SetSpherePackHeightScale(EngineHandle* spherePack, float scale);
    // Always seen as partly visible while on.
    bool SetSpherePackFlagBit(EngineHandle* spherePack, bool on);
    // Zero leaves the sphere pack out of the visibility scan, non-zero takes it in again.
    bool SetSpherePackActiveBit(EngineHandle* spherePack, int32_t active);
    // The type flags of the sphere pack's listener; false without listener.
    bool SetTypeFlags(EngineHandle* spherePack, uint32_t typeFlags);
    bool HasTypeFlag(EngineHandle* spherePack, uint32_t mask);
    // The shared position record; a bad handle returns it unchanged.
    const Vector3d& GetSpherePackPos(EngineHandle* spherePack);
    const SpherePackContext* GetSpherePackContext(EngineHandle* spherePack);
    // The context of the universe's sphere pack of that guid; null without factory or for an unknown guid.
    const SpherePackContext* GetSpherePackFromGuid(int32_t guid);
    // The listener-bearing sphere packs of the mask's types (0: all) within the radius, measured in x and y
    // only with flags 1; at most kSpherePackResultCapacity. Null, count 0, when none.
    const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                              int32_t& count, uint32_t flags);
    // The sphere packs around the camera whose visibility changed; null, count 0, when none.
    const SpherePackContext* GetVisibilityChange(int32_t& count);

    // Sphere-pack listeners, range searches, messages and timers (Engine3dSpherePackListeners.cpp). A
    // listener's messenger is the record the sphere-pack system gave it; without the system every member
    // fails.

    static constexpr int32_t kSpherePackWordCount = 10;

    // The system's step, then the physics world's; the physics step's result (0 without a world).
    int32_t UpdateSpherePacks(float seconds);
    // A listener of its own, taking its position from the sphere pack; a bad handle (the check still logs)
    // registers it without one.
    bool SetSpherePackListener(SpherePackListener* listener, uint32_t flags, uint32_t listenerMask,
                               uint32_t typeFlags, EngineHandle* positionSource);
    // The sphere pack's listener.
    bool SetSpherePackListener(EngineHandle* spherePack, SpherePackListener* listener, uint32_t flags,
                               uint32_t listenerMask, uint32_t typeFlags);
    // Releases the listener's messenger; a bad handle stands for no sphere pack. True.
    bool ReleaseSpherePackListener(SpherePackListener* listener, EngineHandle* spherePack);
    // A search around the sphere pack; a mask of 0 only ends its search. False without listener.
    bool SetSpherePackRangeSearch(EngineHandle* spherePack, uint32_t typeMask, float radius,
                                  int32_t searchType);
    // A search fixed at the position, or following the messenger's sphere pack without one; a mask of 0
    // only ends its search. False without messenger.
    bool SetListenerRangeSearch(SpherePackListener* listener, uint32_t typeMask, float radius,
                                int32_t searchType, const Vector3d* position);
    // Does nothing: false.
    bool CancelRangeSearch(EngineHandle* spherePack);
    // Does nothing: 0.
    int32_t SpherePackSendMessageInRange(EngineHandle* spherePack, const int32_t (&words)[12]);
    // Queues the message, with the sender's context, to the receiver's listener; false without one.
    bool SpherePackSendMessage(EngineHandle* from, EngineHandle* to, int32_t kind,
                               const int32_t (&words)[kSpherePackWordCount]);
    // The same without a sender.
    bool SpherePackSendMessage(EngineHandle* to, int32_t kind, const int32_t (&words)[kSpherePackWordCount]);
    // The results of the sphere pack's range search of the mask's types (0: all); null, count 0, when none.
    const SpherePackContext* GetInRange(EngineHandle* spherePack, uint32_t typeMask, int32_t& count);
    // A line-of-sight ray from the messenger to the target, offsets zero when null, again each time its
    // result comes (messages 3 and 4), until cancelled.
    bool BeginRaytrace(SpherePackListener* listener, EngineHandle* target, const Vector3d* startOffset,
                       const Vector3d* endOffset, int32_t priority, int32_t traceFlags);
    // True when a line-of-sight ray was running.
    bool CancelRaytrace(SpherePackListener* listener);
    // Starts or restarts the timer of the key; false when all 32 of the messenger's timers are pending.
    bool SetSpherePackTimer(SpherePackListener* listener, int32_t key, float seconds);

    // The universe and ray queries (Engine3dUniverse.cpp).

    // Hands the world's structures to the universe. Without an objects quadtree the world is left: decals,
    // queued rays, the sphere-pack system's records and the effect point lights are cleared first. True.
    bool SetUniverse(EngineHandle* terrain, EngineHandle* objects, EngineHandle* spherePackFactory,
                     EngineHandle* water);
    // A ray without listener in the normal-priority queue: its task, or null when the queue is full.
    RaytraceTask* QueueRaytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags);
    // A ray whose listener hears of it at the priority's turn (2 high, 1 normal, 0 low); false for another
    // priority or a full queue.
    bool QueueRaytraceWithListener(const Vector3d& from, const Vector3d& to, RaytraceCallback* listener,
                                   int32_t userWord, int32_t ignoreGuid, int32_t priority, int32_t flags);
    // Drops the listener's queued rays; true.
    bool CancelRaytraces(RaytraceCallback* listener);
    void ProcessRaytraces();
    // Traces at once: the immediate task when something was hit, else null.
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags);
    // False when both ends lie beyond one side of the camera's view, unless the first is within 8 units of
    // the eye.
    bool IsSegmentInView(const Vector3d& first, const Vector3d& second);
    // Collects the triangles of the named mesh systems (unknown names are skipped) for a geometry export;
    // true.
    bool CollectBounds(int32_t count, const InternedName* meshSystemNames);
    // The same for one mesh system; false when the name is unknown.
    bool CollectMeshSystemBounds(InternedName meshSystemName);

    // Collision representations and collision zones (Engine3dCollision.cpp). Representation handles are
    // type 6, zone handles type 23; on a bad handle a member returns 0, false or null.

    // A new, empty representation to build under that name.
    EngineHandle* CreateCollisionRepresentation(InternedName name);
    bool ReleaseCollisionRepresentation(EngineHandle* representation);
    // Builds the primitives and writes "<name>.crp", its geometry carried by the transform when one is given;
    // false without primitives or when the file can't be written.
    bool SaveCollisionRepresentation(EngineHandle* representation, const Matrix* transform);
    // Adds a triangle to the named primitive (made when new); true for a good handle.
    bool AddToCollisionRepresentation(EngineHandle* representation, InternedName primitive, const Vector3d& a,
                                      const Vector3d& b, const Vector3d& c);
    // The same, the primitive fitted in the transform's space.
    bool AddToCollisionRepresentation(EngineHandle* representation, InternedName primitive, const Vector3d& a,
                                      const Vector3d& b, const Vector3d& c, const Matrix& transform);
    // The shared name holder: "null" until a call succeeds, then the last representation's name.
    InternedName GetCollisionRepresentationName(EngineHandle* representation);
    // The primitive names in name order (at most 255) and a null end marker, in a shared array; null with a
    // count of 0 when there are none.
    const char* const* GetCollisionRepresentationNames(EngineHandle* representation, int32_t& count);
    bool GetSphereInfo(EngineHandle* representation, InternedName primitive, Vector3d& centre, float& radius);
    // The box's bounds, its angles and its centre.
    bool GetBoxInfo(EngineHandle* representation, InternedName primitive, Vector3d& minimum,
                    Vector3d& maximum, int32_t angles[3], Vector3d& centre);

    // A new zone with no region; null when it can't be made.
    EngineHandle* CreateCollisionZone();
    bool ReleaseCollisionZone(EngineHandle* zone);
    // Point mode: the zone keeps the size and gathers only when asked again (ReAcquire).
    bool SetAcquireRegion(EngineHandle* zone, float size);
    // Box mode: the gather box from minimum to maximum around the point, the distance the point may move
    // before the zone gathers again and the vertical tolerance; the next Acquire gathers.
    bool SetAcquireRegion(EngineHandle* zone, const Vector3d& minimum, const Vector3d& maximum, float radius,
                          float tolerance);
    // The next Acquire gathers, even at the same point.
    bool Clear(EngineHandle* zone);
    // True when the zone gathered anew for the point.
    bool Acquire(EngineHandle* zone, const Vector3d& point);
    bool ReAcquire(EngineHandle* zone, const Vector3d& point);
    // Queues the gathered geometry on the debug wire queue.
    bool Render(EngineHandle* zone);
    bool IsDirty(EngineHandle* zone);
    // Where the zone last gathered; 1e9 on every axis when the next Acquire must gather.
    bool GetLastQueryLocation(EngineHandle* zone, Vector3d& location);
    // The gathered records and their count; null with 0 when there are none.
    const ZoneCylinder* GetCylinders(EngineHandle* zone, int32_t& count);
    const ZoneSphere* GetSpheres(EngineHandle* zone, int32_t& count);
    const ZoneBox* GetOBBs(EngineHandle* zone, int32_t& count);
    // The gathered triangles; clears the dirty flag.
    const CollisionTri* GetWorld(EngineHandle* zone, int32_t& count);
    // The sphere's contacts with the gathered triangles (at most 32); null with 0 for a null centre.
    const SphereContact* GetSphereContactList(EngineHandle* zone, const Vector3d* centre, float radius,
                                              int32_t& count);
    // New gather flags make the next Acquire gather; the same flags change nothing.
    bool SetCollisionZoneState(EngineHandle* zone, int32_t state);
    // At most 8192.
    bool SetMaxTriangles(EngineHandle* zone, int32_t count);
    // Water and lava triangles are raised by the offset from the next gather on.
    bool SetWaterOffset(EngineHandle* zone, float offset);
    // The height of the gathered ground under the point; 0 when there is none.
    float GetGroundZ(EngineHandle* zone, const Vector3d& point);
    // The same with the ground's tilt for a heading (engine angle units) in angles.
    float GetGroundZ(EngineHandle* zone, const Vector3d& point, int32_t angles[3], int32_t heading);
    // The height under the point of the objects' and terrain's walkable triangles within 1 unit across and
    // 1000 up or down (0 without any), and their normal when asked ((0, 0, 1) without any).
    void GetStaticGroundZ(const Vector3d& point, float& height, Vector3d* normal);

    // Fast physics (Engine3dCollision.cpp): bodies of the global world, reached through handle records of
    // type 25.

    // A new body of the global world; null without a world or when it makes none.
    EngineHandle* CreateFastPhysicsObject();
    // Releases the body and empties the record, which stays allocated; false in every case, and the record
    // fails every later check.
    bool ReleaseFastPhysicsObject(EngineHandle* object);
    bool SetFastPhysicsObjectProperties(EngineHandle* object, const Vector3d& position,
                                        const Vector3d& velocity, float radius, float density, float friction,
                                        float restitution);
    // The displayed position and the velocity.
    bool SetFastPhysicsObjectProperties(EngineHandle* object, Vector3d& position, Vector3d& velocity);
    // The global world's post-step hook.
    void SetFastPhysicsFlag(uint8_t on);

    // World queries and the placed-object editor (Engine3dWorldQueries.cpp). They act on the universe's
    // objects quadtree and give 0, false or null without one. Placed objects have ids from 10000 to 109999.

    // The handles of the objects' mesh states whose item places the named mesh system (at most 2048), in a
    // shared array; null with 0 when there are none.
    EngineHandle* const* FindMeshState(InternedName meshSystemName, int32_t& count);
    // The first mesh state of the nearest placement of the mesh system; null when there is none.
    EngineHandle* LocateObject(InternedName meshSystemName, const Vector3d& point, int32_t unused = 0);
    // The first mesh state of the placement with the id, or null.
    EngineHandle* GetMeshState(int32_t id);
    // The placement offsets of a map mesh system.
    bool MapFixup(EngineHandle* system, float& x, float& y);
    // Every item mesh state of the placement with the id, in a shared array; null with 0 when it has none.
    EngineHandle* const* GetPlacedObjectMeshStates(int32_t id, int32_t& count);
    // The triangle under the point in the terrain (1), objects (2) or water (8) quadtree, the point's z moved
    // onto it; 0 for another code, a missing tree or no triangle.
    int32_t UniverseLineTest(int32_t code, Vector3d& point, Vector3d corners[3]);
    EngineHandle* GetSpherePackFactory();
    EngineHandle* GetTerrainQuadTree();
    EngineHandle* GetObjectsQuadTree();
    // The water quadtree.
    EngineHandle* GetThirdQuadTree();
    // Selects the placed object (editorObjects not 0) or the map object (ids below 5000) nearest to the point
    // and gives its placement; its id, or 0 with nothing selected.
    int32_t SelectNearestPlacedObject(const Vector3d& point, Vector3d& position, int32_t angles[3],
                                      Vector3d& scale, int32_t editorObjects);
    bool GetPlacedObject(int32_t id, PlacedObject& out);
    // Places the mesh system at the first free placed-object id and selects it; the id, or 0 for an unknown
    // mesh system.
    int32_t AddPlacedObject(InternedName meshSystemName, const Vector3d& position, const int32_t angles[3],
                            const Vector3d& scale);
    // The selected object is filed again at the new placement.
    bool MoveSelectedPlacedObject(const Vector3d& position, const int32_t angles[3], const Vector3d& scale);
    // The selected object takes the placement in place (its scale kept); another mesh system replaces it.
    bool SetSelectedPlacedObject(InternedName meshSystemName, const Vector3d& position,
                                 const int32_t angles[3]);
    // The named mesh system takes the selected object's place and id, with its scale, and stays selected;
    // false, nothing changed, for an unknown mesh system.
    bool ReplaceSelectedPlacedObject(InternedName meshSystemName, const Vector3d& position,
                                     const int32_t angles[3]);
    bool DeleteSelectedPlacedObject();
    // "null" when nothing is selected.
    const char* GetSelectedPlacedObjectName();
    // Of placed objects closer together than 0.2, the earlier in quadtree order goes; the number removed.
    int32_t RemoveDuplicatePlacedObjects();
    // Each placed object is filed again standing on the terrain: at the lowest positive terrain height under
    // its centre and its outline; the number of placed objects.
    int32_t DropPlacedObjectsToGround();
    // One "vle_exactobject" line per placed object, written through a temporary file renamed over the named
    // one; false when it can't be written.
    bool SavePlacedObjects(const char* fileName);

    // Engine settings, switches and services (Engine3dSettings.cpp, Engine3dJolts.cpp, Engine3dAddendum.cpp).
    // None takes a handle: each sets an engine-wide value or forwards to an engine singleton, and gives a
    // neutral result (0, false or null) while that singleton is missing.

    // The renderer's debug flags word. SetDebugFlags reaches the renderer's setter, which keeps its word.
    uint32_t GetDebugFlags();
    void SetDebugFlags(uint32_t flags);
    // Bit 0x40000: debug wires drawn depth-tested (also the performance monitor's "DebugWireZbuffer"); true.
    bool SetDebugFlag262144(bool on);
    // Bit 0x80000, cleared for true and set for false; true.
    bool ClearDebugFlag524288(bool clear);
    // Each clears its bit for true and sets it for false; the bit's value either way.
    uint32_t ClearDebugFlag8388608(bool clear);
    uint32_t ClearDebugFlag16777216(bool clear);
    uint32_t ClearDebugFlag33554432(bool clear);
    uint32_t ClearDebugFlag67108864(bool clear);
    // Sets bit 0x8000000 for true and clears it for false; the bit's value.
    uint32_t SetDebugFlag134217728(bool on);
    bool GetDebugFlag8();
    // The renderer's option word: bits 0x1 and 0x2, and bits 0x4, 0x8 and 0x10 by mask bits 1, 2 and 4.
    void SetRenderOption1(bool on);
    void SetRenderOption2(bool on);
    void SetRenderOptions(uint32_t mask);
    void ClearRenderOptions(uint32_t mask);
    // The option bit of the highest mask bit given (mask 3 reports 0x8 alone).
    bool TestRenderOptions(uint32_t mask);
    // False stops screen-space triangles and line strips from drawing.
    void SetScreenDrawEnabled(bool enabled);
    // 1 inside, 2 intersecting, 3 outside: 2 at once when the eye lies within the sphere, else the frustum
    // test of the sphere's box.
    int ClassifySphere(const Vector3d& centre, float radius);

    // The interface's trace switches, 0 at start: bit 0x1 traces the mesh sequences' creation, release,
    // drawing and attachment, bit 0x2 their pose members.
    uint32_t SetTraceSwitches(uint32_t bits);
    // Returns the complement of the bits.
    uint32_t ClearTraceSwitches(uint32_t bits);
    uint32_t GetTraceSwitches();
    // True when the word shares a bit with the mask.
    bool TestTraceSwitches(uint32_t mask);
    // The sum of the frame times, in seconds.
    float GetEngineTime();
    // Engine errors counted since the last call; the engine counts none, so always 0.
    int32_t TakeEngineErrorCount();

    // Mesh tree nodes stop splitting below minEntries triangles, at maxDepth (kept within 0..64) or under the
    // minimum extent; trees built before keep their shape. True.
    bool SetMeshTreeLimits(int32_t minEntries, int32_t maxDepth, float minExtent);
    // The level of detail no drawn sequence goes below (0: none) and the skinned detail switch; the floor.
    int32_t SetMeshSequenceDetail(int32_t levelFloor, uint8_t skinnedDetail);
    // While on, far sequences that ask for it animate in steps of 0.04 s; returns the value.
    uint8_t SetDistantAnimationStepping(uint8_t on);
    // While set, no mesh system gets relative coordinates from a "map##" or "lava##" name.
    void SetMeshNameRulesDisabled(uint8_t disabled);
    // Prints each mesh sequence's address with "%p\n" on the standard output, in guid order; true.
    bool PrintMeshSequences();
    DynamicLightFactory* GetDynamicLightFactory();

    // Camera jolts, played from the tracks of one source animation. The source is kept only when the
    // animation exists and has tracks; true then.
    bool SetJoltCameraSource(InternedName animationName);
    // The source's keys (its track names, an empty name after the last) and their count; null, the count
    // untouched, without a source.
    const InternedName* GetJoltKeys(int32_t& count);
    // Starts the key's jolt from the position, scaled by (1 - camera distance / range) x strength. False for
    // an unknown key (the running jolt goes on) and, having ended the running jolt, for a missing track or a
    // camera at the range or beyond.
    bool TriggerJolt(InternedName key, const Vector3d& position, float range, float strength, float rate);
    // The running jolt's offset and angles after the step; false, the outs untouched, when none runs or it
    // has just ended. The point is not used.
    bool EvaluateJolt(float step, const Vector3d& point, Vector3d& offset, EngineAngles& angles);

    // The ray queues, first to third as in EngineInitParams::raytraceLimits: built again, empty, from three
    // sizes and three per-frame counts; returns the third size.
    int32_t ResetRaytraceQueues(int32_t firstSize, int32_t secondSize, int32_t thirdSize,
                                int32_t firstPerFrame, int32_t secondPerFrame, int32_t thirdPerFrame);
    int32_t GetFirstQueueRaytraces();
    int32_t GetSecondQueueRaytraces();
    int32_t GetThirdQueueRaytraces();
    int32_t GetRaytracesPerFrame();
    void SetRaytracesPerFrame(int32_t perFrame);

    // The addendum: edits to the shipped data assets, saved to "addendum.lst".

    // Runs the effect at position + offset now and keeps it, to be saved at the position; true.
    bool AddAddendumEmbeddedEffect(InternedName assetName, InternedName effectName, const Vector3d& position,
                                   const EngineAngles& angles, const Vector3d& offset);
    // Adds the bone to the asset's package; false (always).
    bool AddAddendumBone(InternedName assetName, InternedName boneName, InternedName parentName,
                         const Vector3d& position, const EngineAngles& angles);
    // The asset's outline becomes a copy of the points; false for a count below 0 or above 65536.
    bool SetAddendumOutline(InternedName assetName, int32_t count, const Vector3d* points, float value);
    // Null, the outs untouched, for an asset without a package.
    const Vector3d* GetAddendumOutline(InternedName assetName, int32_t& count, float& value);
    void SetAddendumAlias(InternedName name, InternedName alias);
    bool GetAddendumAlias(InternedName name, InternedName& alias);
    // The value of the first entry of the object and index.
    bool FindAddendumValue(InternedName objectKey, int32_t index, float& value);
    // Writes "addendum.lst" whole, the embedded effects merged into their packages once; false, nothing
    // written, when the file cannot be made.
    bool SaveAddendum();

    // The matrix record of the objects quadtree's leaf whose portal region holds the point, with the region's
    // name; null without an objects quadtree or such a leaf.
    LeafNodeExtra* LocateLeafNodeExtra(InternedName& regionName, const Vector3d& point);

    // The world's members (Engine3dWorld.cpp).

    // The mesh name the engine's aliases map the name to; false, the out untouched, when it maps to none
    // or to itself.
    bool ResolveMeshAlias(InternedName name, InternedName& replacement);
    // The renderer's count of ended frames.
    int32_t GetMeshRenderCount();
    // The object the surface effects ask for effect codes (the map's terrain surfaces); null for none.
    void SetSurfaceSource(SurfaceSource* source);
    SurfaceSource* GetSurfaceSource();
    // The id of the building of the objects quadtree whose portal region holds the point, with its world
    // box's corners and its position; 0, the outs untouched, without an objects quadtree or such a building.
    // The flag is the caller's (1) and is not used.
    int32_t PickBuilding(const Vector3d& position, Vector3d bounds[3], int32_t flag = 1);
    // Empties the four dynamic-light lists (timed, persistent, posted, sent) when a map is released.
    void ClearLights();
    // Draws what the mesh queue holds back for the end (the sorted translucent list and the deferred skinned
    // sections) under a default state pushed for it.
    void RenderDeferredObjects();
    // Ends the world's share of the frame: what is still queued is drawn and the render state is sent again
    // whole, so that the 2D passes after it start from the default state.
    void EndWorldRender(float seconds);
    // The exception text pending since the last call, taken; the engine raises none, so always empty.
    std::string TakeExceptionText();

    // A member with an empty body that the game calls: false whatever the handle.
    bool ReturnFalse(EngineHandle* handle);

    // Test support: releases every engine singleton in the reverse order of start-up (the engine itself
    // included), so that a test can build another engine in the same process. The program never calls it.
    static void DestroySingletons();
};

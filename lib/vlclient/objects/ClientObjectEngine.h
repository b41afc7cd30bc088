// The engine members that client objects call, under the engine's own names, and the program's forwarding of
// them to the live engine.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

class AnimationAudioCallback;
class AnimationListener;
class RaytraceCallback;
struct EngineHandle;
struct RaytraceTask;
struct SpherePackContext;
struct ViewTint;

// Each member does what the engine member of the same name does; tests put a recording engine in its place.
class ClientObjectEngine {
public:
    virtual ~ClientObjectEngine() = default;

    // The program's: forwards to Engine3d::Get(), answering false, null or 0 while there is no engine.
    static ClientObjectEngine& Live();

    // Sphere packs.
    virtual bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position) = 0;
    virtual bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable) = 0;
    virtual bool SetSpherePackPortalState(EngineHandle* spherePack, bool on) = 0;
    virtual bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence) = 0;
    virtual bool IsOutside(EngineHandle* membershipOrSpherePack) = 0;

    // Mesh sequences: the pose of a bone (bone 0 of an attached sequence belongs to its parent, and the
    // setters refuse it), animation, detaching and release.
    virtual bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position) = 0;
    virtual bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) = 0;
    virtual bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) = 0;
    virtual bool ProcessAnims(EngineHandle* sequence, float seconds) = 0;
    virtual bool DetachSequence(EngineHandle* sequence) = 0;
    virtual bool ReleaseMeshSequence(EngineHandle* sequence) = 0;

    // Effects and effect packages.
    virtual EffectHandle CreateEffect(InternedName name, const Vector3d* position,
                                       const EngineAngles* orientation, EngineHandle* sequence, int32_t bone,
                                       int32_t mode) = 0;
    virtual bool SetEffectPosition(const EffectHandle& effect, const Vector3d& point) = 0;
    // True while the kept effect runs; one that has ended (a finite effect's life is over) answers false.
    virtual bool IsEffectAlive(const EffectHandle& effect) { return effect != nullptr; }
    virtual bool TerminateEffect(const EffectHandle& effect) = 0;
    virtual bool ReleaseEffectPackage(EngineHandle* package) = 0;

    // The dynamic-light factory's view tint, which colours everything lit (GetDynamicLightFactory's record).
    virtual void SetViewTint(const ViewTint& tint) = 0;

    // The renderer's debug flags word.
    virtual uint32_t GetDebugFlags() = 0;
    // Debug drawing: a cross at a point, and a wire triangle (a line when two corners coincide).
    virtual void DebugCross(const Vector3d& point, uint32_t colour, float value) = 0;
    virtual void AddWireTri(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                            float value) = 0;

    // Body and look: mesh sequences by name and their placement, attachment by bones, material
    // swaps, effect packages, the look of each sequence (alpha, passes, surface effects, fog), drawing, and
    // the queries of the look's checks.
    virtual EngineHandle* CreateMeshSequence(InternedName name) = 0;
    virtual EngineHandle* GetMeshStateSequence(EngineHandle* meshState) = 0;
    // False for a mesh state the engine does not draw now.
    virtual bool IsVisible(EngineHandle* meshState) = 0;
    virtual bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                           const EngineAngles& rotation) = 0;
    // The root's scale.
    virtual bool SetPosRot(EngineHandle* sequence, const Vector3d& scale) = 0;
    virtual bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone,
                                InternedName childBone) = 0;
    // A null tag removes every swap.
    virtual bool RemoveMaterial(EngineHandle* sequence, const char* tag) = 0;
    virtual bool SwapMaterial(EngineHandle* sequence, const char* from, const char* to, const char* tag) = 0;
    virtual EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) = 0;
    virtual bool SetAlpha(EngineHandle* sequence, int32_t alpha, int32_t sourceBlend, int32_t destBlend,
                          bool toChildren) = 0;
    virtual int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate,
                                             int32_t sourceBlend, int32_t destBlend, int32_t toChildren) = 0;
    virtual bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour,
                                               float fadeIn, float hold, float fadeOut,
                                               int32_t toChildren) = 0;
    virtual bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren) = 0;
    virtual bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren) = 0;
    virtual bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool toChildren) = 0;
    virtual bool SetFogState(EngineHandle* sequence, bool on) = 0;
    virtual bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye) = 0;
    virtual bool RenderSkeleton(EngineHandle* sequence, InternedName boneName) = 0;
    // Queues a ray that ignores the object of the guid; false when the queue is full.
    virtual bool QueueRaytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                               int32_t flags) = 0;
    // A ray whose listener hears of it at the priority's turn (2 high, 1 normal, 0 low), its user word handed
    // back in the task; false when the queue is full. Cancelling drops the listener's rays still queued.
    virtual bool QueueRaytraceWithListener(const Vector3d& from, const Vector3d& to, RaytraceCallback* listener,
                                           int32_t userWord, int32_t ignoreGuid, int32_t priority,
                                           int32_t flags) = 0;
    virtual bool CancelRaytraces(RaytraceCallback* listener) = 0;
    // A decal of the package at a traced ray's hit; false without decals or the package.
    virtual bool PlaceDecalByName(const char* package, RaytraceTask* hit) = 0;
    // Whether the engine's decal definitions hold a package of the name.
    virtual bool HasDecalPackage(InternedName name) = 0;

    // The avatar's members: the body's reference pose, its animations by index and their release,
    // and an effect turned.
    virtual bool ComputeRefPose(EngineHandle* system, int32_t x, int32_t y) = 0;
    virtual bool TriggerAnimation(EngineHandle* system, int32_t index, float speed,
                                  EngineHandle* boneTemplate) = 0;
    virtual bool ReleaseAllInfluence(EngineHandle* system, int32_t forgetLoop) = 0;
    virtual bool SetEffectOrientation(const EffectHandle& effect, const EngineAngles& orientation) = 0;

    // Avatar animation: the body's numbered animation table, bound slot by slot, and the length of
    // a slot's animation in seconds (0 without an entry or animation).
    virtual bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener) = 0;
    virtual bool AnimId(EngineHandle* system, int32_t index, InternedName key) = 0;
    virtual float GetAnimationDuration(EngineHandle* system, int32_t index) = 0;

    // Seat animations of vehicles: a slot's animation held at a time (seconds from its start), the length
    // in seconds of an animation of the system's package by name (0 when the package has none), a bone's
    // position in the reference pose of the sequence's skeleton, and the root of an attached sequence placed
    // relative to its parent's bone (the bone setters refuse bone 0 of an attached sequence).
    virtual bool SetAnimationTime(EngineHandle* system, int32_t index, float time) = 0;
    virtual float GetAnimationDuration(EngineHandle* system, InternedName key) = 0;
    virtual bool GetSkeletonBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) = 0;
    virtual bool SetPos(EngineHandle* sequence, const Vector3d& position) = 0;

    // The manager's members: sphere-pack factories and sphere packs, the queries over them, the
    // sphere-pack step and the mesh flush.
    virtual EngineHandle* CreateSpherePackFactory() = 0;
    virtual bool ReleaseSpherePackFactory(EngineHandle* factory) = 0;
    virtual EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius,
                                           void* userData, int32_t guid, const char* name) = 0;
    virtual bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack) = 0;
    virtual bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset) = 0;
    virtual bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius) = 0;
    virtual bool SetSpherePackRadius(EngineHandle* spherePack, float radius) = 0;
    virtual bool SetSpherePackHeightScale(EngineHandle* spherePack, float scale) = 0;
    virtual const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                                      int32_t& count, uint32_t flags) = 0;
    virtual const SpherePackContext* GetVisibilityChange(int32_t& count) = 0;
    virtual int32_t UpdateSpherePacks(float seconds) = 0;
    virtual void FlushMeshRender() = 0;

    // Avatar appearance: bones by name, a sequence's root put back to rest, skin packages, shown and
    // hidden materials, the body's animation system, bone templates and the animation audio callback.
    // 0 for an unknown bone.
    virtual int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName) = 0;
    virtual bool ResetRootNodeTransform(EngineHandle* sequence) = 0;
    // False when the sequence's mesh has no swap package of that name.
    virtual bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char* tag) = 0;
    virtual bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) = 0;
    virtual bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) = 0;
    // Null when the package is unknown.
    virtual EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName) = 0;
    virtual bool ReleaseAnimationSystem(EngineHandle* system) = 0;
    virtual EngineHandle* LocateBoneTemplate(InternedName name) = 0;
    virtual bool RegisterAudioCallback(EngineHandle* system, AnimationAudioCallback* callback) = 0;

    // Placed mesh states: keyed effects faded in, out or toggled over the seconds and surface effects
    // added or removed, on a channel (9 the state's own set, 10 and 11 sets of its mesh system); an effect
    // added under a group name replaces that group's, and removing with a null group removes the channel's
    // all. False when the state has no such key.
    virtual bool FadeInKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) = 0;
    virtual bool FadeOutKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) = 0;
    virtual bool ToggleKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) = 0;
    virtual bool AddMeshStateSurfaceEffect(EngineHandle* meshState, InternedName effect, int32_t channel,
                                           const char* group) = 0;
    virtual bool RemoveMeshStateSurfaceEffect(EngineHandle* meshState, int32_t channel,
                                              const char* group) = 0;

    // Placed objects: a placed mesh state's door, its animations by name on a scope (9 the state, 10
    // its portal space, 11 its placement), its placement's interior lighting and its texture factor; the
    // first mesh state of the nearest placement of a mesh system; a bone's rotation (angle units); a mesh
    // system by name (loaded on first use).
    virtual bool OpenMeshState(EngineHandle* state) = 0;
    virtual bool CloseMeshState(EngineHandle* state) = 0;
    virtual bool TriggerAnimation(EngineHandle* state, InternedName animation, int32_t scope) = 0;
    virtual bool StopAnimation(EngineHandle* state, InternedName animation, int32_t scope) = 0;
    virtual bool SetInteriorLighting(EngineHandle* state, InternedName light, float seconds) = 0;
    virtual bool SetTfactor(EngineHandle* state, uint32_t colour) = 0;
    virtual EngineHandle* LocateObject(InternedName meshSystemName, const Vector3d& point) = 0;
    virtual bool GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3]) = 0;
    virtual EngineHandle* LocateMeshSystem(InternedName name) = 0;
    // ---- end of placed mesh states ----

    // Effect packages and decals: the effects of a package by index (-1 when the package has no
    // effect of the name), whether one runs until stopped, fades, one-shot triggers and placement; the
    // impact decals on a mesh sequence, and the world decals of either name near a point; a sphere pack's
    // position and radius (0 on failure).
    virtual int32_t GetEffectIndex(EngineHandle* package, InternedName name) = 0;
    virtual bool IsInfinite(EngineHandle* package, int32_t index) = 0;
    virtual bool FadeIn(EngineHandle* package, int32_t index, float seconds) = 0;
    virtual bool FadeOut(EngineHandle* package, int32_t index, float seconds) = 0;
    virtual bool TriggerEffect(EngineHandle* package, InternedName name) = 0;
    virtual bool SetWorldPositionAndOrientation(EngineHandle* package, int32_t index,
                                                const Vector3d& position,
                                                const EngineAngles& orientation) = 0;
    virtual bool FadeOutDecals(EngineHandle* sequence, float amount) = 0;
    virtual bool FadeDecalsNear(const char* name, const char* otherName, const Vector3d& point, float radius,
                                float amount) = 0;
    virtual float GetSpherePackPosition(EngineHandle* spherePack, Vector3d& position) = 0;

    // Weapons: a package's keyed effects faded in and out over the seconds, and an animation of a
    // system started by name.
    virtual bool FadeInKey(EngineHandle* package, InternedName key, float seconds) = 0;
    virtual bool FadeOutKey(EngineHandle* package, InternedName key, float seconds) = 0;
    virtual bool TriggerAnimation(EngineHandle* system, InternedName key, float speed,
                                  EngineHandle* boneTemplate) = 0;

    // Projectiles: a spooled trail's next point and its end, and the range search of a sphere pack with its
    // results (null, count 0, when none). Neutral answers unless overridden.
    virtual bool SetEffectPosSpool(const EffectHandle& /*effect*/, const Vector3d& /*position*/,
                                   const EngineAngles& /*orientation*/)
    {
        return false;
    }
    virtual int32_t TerminateEffectDeSpool(const EffectHandle& /*effect*/, const Vector3d& /*position*/,
                                           const EngineAngles& /*orientation*/)
    {
        return 0;
    }
    virtual bool SetSpherePackRangeSearch(EngineHandle* /*spherePack*/, uint32_t /*typeMask*/,
                                          float /*radius*/, int32_t /*searchType*/)
    {
        return false;
    }
    virtual const SpherePackContext* GetInRange(EngineHandle* /*spherePack*/, uint32_t /*typeMask*/,
                                                int32_t& count)
    {
        count = 0;
        return nullptr;
    }

    // Force fields: the engine's keyed spheres (at most eight; a key already present counts as added),
    // removed and shown or hidden by key. Neutral answers unless overridden.
    virtual bool AddForceFieldSphere(uint32_t /*key*/, const Vector3d& /*centre*/, float /*radius*/,
                                     bool /*visible*/)
    {
        return false;
    }
    virtual bool RemoveForceFieldSphere(uint32_t /*key*/) { return false; }
    virtual bool SetForceFieldSphereVisible(uint32_t /*key*/, bool /*visible*/) { return false; }

    // Materials: the one of that name when the engine holds it (null otherwise, never made here), and its
    // surface type. Neutral answers unless overridden.
    virtual EngineHandle* FindMaterial(InternedName /*name*/) { return nullptr; }
    virtual uint32_t GetSurfaceType(EngineHandle* /*material*/) { return 0; }
    virtual void SetSurfaceType(EngineHandle* /*material*/, uint32_t /*surfaceType*/) {}
    // Hangars and shuttles: a sequence's far clip of its own (on with the distance, or off), the world's
    // current far clip (8192 without a world light), a sequence's animate-this-frame flag bit and a sphere
    // pack's always-partly-visible bit, and the engine's last frame time. Neutral answers unless overridden.
    virtual bool SetCustomYonState(EngineHandle* /*sequence*/, bool /*on*/, float /*distance*/) { return false; }
    virtual float GetYonDistance() { return 8192.0f; }
    virtual bool SetMeshSequenceFlagBit(EngineHandle* /*sequence*/, bool /*on*/) { return false; }
    virtual bool SetSpherePackFlagBit(EngineHandle* /*spherePack*/, bool /*on*/) { return false; }
    virtual float GetFrameTime() { return 0.0f; }
};

// The client objects' engine members on the live engine.
#include "vlclient/objects/ClientObjectEngine.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineMemberRecords.h"
#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"

#include <algorithm>

namespace {

// Each member forwards to Engine3d::Get(), or gives the neutral answer while there is no engine.
class LiveClientObjectEngine final : public ClientObjectEngine {
public:
    // The pattern of most members here: the engine is looked up on each call and no pointer is
    // kept, so this object works before an engine exists and after it is replaced. The && stops
    // before the call when there is none, so false can mean either no engine or a false answer
    // from the engine, and the caller cannot tell which.
    bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackPos(spherePack, position);
    }
    bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackRaytrace(spherePack, traceable);
    }
    bool SetSpherePackPortalState(EngineHandle* spherePack, bool on) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackPortalState(spherePack, on);
    }
    bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackMeshSequence(spherePack, sequence);
    }
    // Without an engine the answer is false, which a caller reads as being inside.
    bool IsOutside(EngineHandle* membershipOrSpherePack) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->IsOutside(membershipOrSpherePack);
    }
    // Moves one bone of the sequence. The overload without a bone index, further down, is a
    // separate engine call, so leaving out the argument compiles and does something else.
    bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetPos(sequence, bone, position);
    }
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetRot(sequence, bone, rotation);
    }
    // Nothing is written to out when there is no engine, so the caller must test the result or set
    // out beforehand.
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->GetBonePos(sequence, bone, out);
    }
    bool ProcessAnims(EngineHandle* sequence, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ProcessAnims(sequence, seconds);
    }
    bool DetachSequence(EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->DetachSequence(sequence);
    }
    bool ReleaseMeshSequence(EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseMeshSequence(sequence);
    }
    // The null answer becomes an empty EffectHandle. The position and orientation are pointers and
    // are passed on unchecked, null included.
    EffectHandle CreateEffect(InternedName name, const Vector3d* position, const EngineAngles* orientation,
                               EngineHandle* sequence, int32_t bone, int32_t mode) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateEffect(name, position, orientation, sequence, bone, mode)
                                 : nullptr;
    }
    bool SetEffectPosition(const EffectHandle& effect, const Vector3d& point) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetEffectPosition(effect, point);
    }
    // False without an engine, so code that waits for an effect to end sees it as ended instead of
    // waiting forever.
    bool IsEffectAlive(const EffectHandle& effect) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->IsEffectAlive(effect);
    }
    bool TerminateEffect(const EffectHandle& effect) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TerminateEffect(effect);
    }
    bool ReleaseEffectPackage(EngineHandle* package) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseEffectPackage(package);
    }
    // The tint belongs to the engine's light factory, so two things can be absent: the engine and
    // its factory. In either case the tint is dropped and not stored, and the caller has to set it
    // again later.
    void SetViewTint(const ViewTint& tint) override
    {
        Engine3d* engine = Engine3d::Get();
        if (DynamicLightFactory* lights = engine != nullptr ? engine->GetDynamicLightFactory() : nullptr)
            lights->SetViewTint(tint);
    }
    // Zero means no flag is set, so debug drawing that depends on a flag stays off without an
    // engine.
    uint32_t GetDebugFlags() override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetDebugFlags() : 0;
    }
    // Debug drawing.
    void DebugCross(const Vector3d& point, uint32_t colour, float value) override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->DebugCross(point, colour, value);
    }
    void AddWireTri(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                    float value) override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->AddWireTri(a, b, c, colour, value);
    }

    // Body and look.
    EngineHandle* CreateMeshSequence(InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateMeshSequence(name) : nullptr;
    }
    // Takes a mesh state and gives its sequence. Both are plain EngineHandle pointers, so the
    // compiler does not catch one passed in place of the other.
    EngineHandle* GetMeshStateSequence(EngineHandle* meshState) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetMeshStateSequence(meshState) : nullptr;
    }
    bool IsVisible(EngineHandle* meshState) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->IsVisible(meshState);
    }
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                   const EngineAngles& rotation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetPosRot(sequence, bone, position, rotation);
    }
    // This overload names no bone and takes a single vector, passed on as a scale. The
    // four-argument one above sets the position and rotation of a bone.
    bool SetPosRot(EngineHandle* sequence, const Vector3d& scale) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetPosRot(sequence, scale);
    }
    // The parent's bone comes before the child's, although the child sequence comes before the
    // parent's. Both bones have the same type, so swapped names would compile and reach the wrong
    // fields of the record.
    bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone,
                        InternedName childBone) override
    {
        Engine3d* engine = Engine3d::Get();
        if (engine == nullptr)
            return false;
        // The engine takes one record instead of separate arguments, with the bone names as text.
        // It is filled only once an engine is known to exist.
        SequenceAttachment attachment;
        attachment.child = child;
        attachment.parent = parent;
        attachment.childBone = childBone.Text();
        attachment.parentBone = parentBone.Text();
        return engine->AttachSequence(attachment);
    }
    bool RemoveMaterial(EngineHandle* sequence, const char* tag) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->RemoveMaterial(sequence, tag);
    }
    bool SwapMaterial(EngineHandle* sequence, const char* from, const char* to, const char* tag) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SwapMaterial(sequence, from, to, tag);
    }
    // The engine's call has a third argument that this interface does not offer; it is passed as
    // null for every package made here.
    EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateEffectPackage(sequence, name, nullptr) : nullptr;
    }
    bool SetAlpha(EngineHandle* sequence, int32_t alpha, int32_t sourceBlend, int32_t destBlend,
                  bool toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetAlpha(sequence, alpha, sourceBlend, destBlend, toChildren);
    }
    // The result is a number passed through from the engine, with 0 for no engine. Here toChildren
    // is an integer, unlike the bool of SetAlpha, and its value goes on unchanged.
    int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t sourceBlend,
                                     int32_t destBlend, int32_t toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->SurfaceEffectAlphaChange(sequence, target, rate, sourceBlend,
                                                                    destBlend, toChildren)
                                 : 0;
    }
    // The two fades and the hold between them are separate arguments of the same type, so their
    // order at the call decides the timing: fade in, hold, fade out.
    bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour,
                                       float fadeIn, float hold, float fadeOut, int32_t toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SurfaceEffectSecondPassChange(sequence, material, colour, fadeIn,
                                                                          hold, fadeOut, toChildren);
    }
    bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetFirstPassState(sequence, on, toChildren);
    }
    bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetTfactor(sequence, colour, toChildren);
    }
    bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool toChildren) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSecondPassMaterial(sequence, material, toChildren);
    }
    bool SetFogState(EngineHandle* sequence, bool on) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetFogState(sequence, on);
    }
    bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->RenderMeshSequence(sequence, seconds, eye);
    }
    bool RenderSkeleton(EngineHandle* sequence, InternedName boneName) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->RenderSkeleton(sequence, boneName);
    }
    // The engine answers with a pointer, cut down here to whether it was non-null. The caller gets
    // no hold on the request; code that needs to hear about the hit uses the listener variant
    // below.
    bool QueueRaytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->QueueRaytrace(from, to, ignoreGuid, flags) != nullptr;
    }
    // The listener and the user word go on as given. After false from a missing engine nothing was
    // queued, so the caller must not wait for the listener to be called.
    bool QueueRaytraceWithListener(const Vector3d& from, const Vector3d& to, RaytraceCallback* listener,
                                   int32_t userWord, int32_t ignoreGuid, int32_t priority, int32_t flags) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr &&
               engine->QueueRaytraceWithListener(from, to, listener, userWord, ignoreGuid, priority, flags);
    }
    // The listener pointer is the only key, so this interface has no way to name one single
    // request among several queued with the same listener.
    bool CancelRaytraces(RaytraceCallback* listener) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->CancelRaytraces(listener);
    }
    bool PlaceDecalByName(const char* package, RaytraceTask* hit) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->PlaceDecalByName(package, hit);
    }
    // The engine fills count and returns the array of names, which is searched from front to back.
    // The null test must come first, because names + count is then formed from a real array. With
    // three names and a match at index 1, find returns names + 1, which differs from names + 3, so
    // the answer is true; an empty list gives false.
    bool HasDecalPackage(InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        int32_t count = 0;
        const InternedName* names = engine != nullptr ? engine->GetDecalPackageNames(count) : nullptr;
        return names != nullptr && std::find(names, names + count, name) != names + count;
    }

    // The avatar's members.
    bool ComputeRefPose(EngineHandle* system, int32_t x, int32_t y) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ComputeRefPose(system, x, y);
    }
    // One of three TriggerAnimation overloads: this one picks the animation by index, the others
    // by name. The type of the second argument decides which is called, so an index and an
    // InternedName are not interchangeable.
    bool TriggerAnimation(EngineHandle* system, int32_t index, float speed,
                          EngineHandle* boneTemplate) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TriggerAnimation(system, index, speed, boneTemplate);
    }
    bool ReleaseAllInfluence(EngineHandle* system, int32_t forgetLoop) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseAllInfluence(system, forgetLoop);
    }
    bool SetEffectOrientation(const EffectHandle& effect, const EngineAngles& orientation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetEffectOrientation(effect, orientation);
    }

    // Avatar animation.
    bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener) override
    {
        // The listener is passed on as a raw pointer; this class neither keeps nor owns it.
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReserveAnimIndex(system, count, listener);
    }
    bool AnimId(EngineHandle* system, int32_t index, InternedName key) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->AnimId(system, index, key);
    }
    // Zero stands for no engine, so a caller that divides by the duration to get a speed or a
    // fraction has to test for it first.
    float GetAnimationDuration(EngineHandle* system, int32_t index) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetAnimationDuration(system, index) : 0.0f;
    }

    // Seat animations of vehicles.
    bool SetAnimationTime(EngineHandle* system, int32_t index, float time) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetAnimationTime(system, index, time);
    }
    // The same question by animation name instead of index, with the same 0 when there is no
    // engine.
    float GetAnimationDuration(EngineHandle* system, InternedName key) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetAnimationDuration(system, key) : 0.0f;
    }
    // A different engine query from GetBonePos, though the arguments are the same. Here too out
    // stays as it was when no engine exists.
    bool GetSkeletonBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->GetSkeletonBonePos(sequence, bone, out);
    }
    // Moves the sequence as such, with no bone named; the three-argument overload above addresses
    // one bone.
    bool SetPos(EngineHandle* sequence, const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetPos(sequence, position);
    }

    // The manager's members.
    EngineHandle* CreateSpherePackFactory() override
    {
        // The handle returned here is the factory argument of CreateSpherePack and
        // ReleaseSpherePack. Nothing is remembered in this class, so the caller has to keep it for
        // those calls and for the release.
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateSpherePackFactory() : nullptr;
    }
    bool ReleaseSpherePackFactory(EngineHandle* factory) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseSpherePackFactory(factory);
    }
    // The user data travels as an untyped pointer, so whoever reads it back must cast it to the
    // very type that was passed in. The caller keeps both the factory and the returned handle,
    // since ReleaseSpherePack asks for the two together.
    EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius,
                                   void* userData, int32_t guid, const char* name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateSpherePack(factory, position, radius, userData, guid, name)
                                 : nullptr;
    }
    bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseSpherePack(factory, spherePack);
    }
    // This overload passes an offset vector, the next one a radius. They share a name and differ
    // only in the second argument's type, so that type selects which property of the cylinder
    // changes.
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackCollisionCylinder(spherePack, offset);
    }
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackCollisionCylinder(spherePack, radius);
    }
    bool SetSpherePackRadius(EngineHandle* spherePack, float radius) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackRadius(spherePack, radius);
    }
    bool SetSpherePackHeightScale(EngineHandle* spherePack, float scale) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackHeightScale(spherePack, scale);
    }
    const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                              int32_t& count, uint32_t flags) override
    {
        // Cleared before the engine is looked up, so that without one the caller gets null
        // together with a count of 0, and a loop over count never touches the null array.
        count = 0;
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->QuerySpherePacks(centre, radius, typeMask, count, flags) : nullptr;
    }
    const SpherePackContext* GetVisibilityChange(int32_t& count) override
    {
        // Cleared first for the same reason as in QuerySpherePacks: the null array must come with
        // a count of 0.
        count = 0;
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetVisibilityChange(count) : nullptr;
    }
    int32_t UpdateSpherePacks(float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->UpdateSpherePacks(seconds) : 0;
    }
    void FlushMeshRender() override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->FlushMeshRender();
    }

    // Avatar appearance.
    int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName) override
    {
        Engine3d* engine = Engine3d::Get();
        // The answer without an engine is 0, not the -1 that GetEffectIndex gives, so the result
        // alone does not show that no lookup took place.
        return engine != nullptr ? engine->GetBoneIndex(sequence, boneName) : 0;
    }
    bool ResetRootNodeTransform(EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ResetRootNodeTransform(sequence);
    }
    bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char* tag) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSwapPackage(sequence, packageName, tag);
    }
    // The last argument is passed on to the engine in spite of its name, and HideMaterial does the
    // same.
    bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ShowMaterial(sequence, materialName, unused);
    }
    bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->HideMaterial(sequence, materialName, unused);
    }
    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateAnimationSystem(sequence, packageName) : nullptr;
    }
    bool ReleaseAnimationSystem(EngineHandle* system) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseAnimationSystem(system);
    }
    EngineHandle* LocateBoneTemplate(InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->LocateBoneTemplate(name) : nullptr;
    }
    // The callback is handed over as a raw pointer with no counterpart here for removing it; the
    // animation system it goes to is released through ReleaseAnimationSystem.
    bool RegisterAudioCallback(EngineHandle* system, AnimationAudioCallback* callback) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->RegisterAudioCallback(system, callback);
    }

    // Placed mesh states.
    bool FadeInKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeInKey(meshState, key, seconds, channel);
    }
    bool FadeOutKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeOutKey(meshState, key, seconds, channel);
    }
    // Unlike the two fades, ToggleKey exists only in this form with a channel.
    bool ToggleKey(EngineHandle* meshState, InternedName key, float seconds, int32_t channel) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ToggleKey(meshState, key, seconds, channel);
    }
    bool AddMeshStateSurfaceEffect(EngineHandle* meshState, InternedName effect, int32_t channel,
                                   const char* group) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->AddMeshStateSurfaceEffect(meshState, effect, channel, group);
    }
    // Removal takes no effect name: the channel and the group are all that identify what to
    // remove, so a caller has to keep the pair it gave to AddMeshStateSurfaceEffect.
    bool RemoveMeshStateSurfaceEffect(EngineHandle* meshState, int32_t channel, const char* group) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->RemoveMeshStateSurfaceEffect(meshState, channel, group);
    }

    // Placed objects.
    bool OpenMeshState(EngineHandle* state) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->OpenMeshState(state);
    }
    bool CloseMeshState(EngineHandle* state) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->CloseMeshState(state);
    }
    // Here the animation is chosen by name on a mesh state, with a scope in place of the speed and
    // bone template of the other overloads. StopAnimation takes the same three arguments.
    bool TriggerAnimation(EngineHandle* state, InternedName animation, int32_t scope) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TriggerAnimation(state, animation, scope);
    }
    bool StopAnimation(EngineHandle* state, InternedName animation, int32_t scope) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->StopAnimation(state, animation, scope);
    }
    bool SetInteriorLighting(EngineHandle* state, InternedName light, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetInteriorLighting(state, light, seconds);
    }
    // The two-argument overload for a state; the one for sequences has a third argument that says
    // whether children are included.
    bool SetTfactor(EngineHandle* state, uint32_t colour) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetTfactor(state, colour);
    }
    EngineHandle* LocateObject(InternedName meshSystemName, const Vector3d& point) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->LocateObject(meshSystemName, point) : nullptr;
    }
    // An array parameter is only a pointer in C++, so the size 3 is not checked: the caller must
    // supply room for three integers. They stay untouched when there is no engine.
    bool GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3]) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->GetBoneRot(sequence, bone, out);
    }
    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        // The engine's call requires this output, but the interface has no place for it, so
        // whether the mesh system was loaded by this call is not reported.
        bool newlyLoaded = false;
        return engine != nullptr ? engine->LocateMeshSystem(name, newlyLoaded) : nullptr;
    }
    // ---- end of placed mesh states ----

    // Effect packages and decals.
    int32_t GetEffectIndex(EngineHandle* package, InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        // Minus one instead of 0 for no engine, because 0 could be taken for the index of a first
        // effect. The index goes with the package it was asked for in IsInfinite, FadeIn, FadeOut
        // and SetWorldPositionAndOrientation.
        return engine != nullptr ? engine->GetEffectIndex(package, name) : -1;
    }
    bool IsInfinite(EngineHandle* package, int32_t index) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->IsInfinite(package, index);
    }
    bool FadeIn(EngineHandle* package, int32_t index, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeIn(package, index, seconds);
    }
    bool FadeOut(EngineHandle* package, int32_t index, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeOut(package, index, seconds);
    }
    // Triggers by name and so needs no GetEffectIndex call first, unlike the index-based members
    // around it.
    bool TriggerEffect(EngineHandle* package, InternedName name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TriggerEffect(package, name);
    }
    bool SetWorldPositionAndOrientation(EngineHandle* package, int32_t index, const Vector3d& position,
                                        const EngineAngles& orientation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr &&
               engine->SetWorldPositionAndOrientation(package, index, position, orientation);
    }
    // Works on the decals of one sequence, while FadeDecalsNear below picks them by name, point
    // and radius.
    bool FadeOutDecals(EngineHandle* sequence, float amount) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeOutDecals(sequence, amount);
    }
    bool FadeDecalsNear(const char* name, const char* otherName, const Vector3d& point, float radius,
                        float amount) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeDecalsNear(name, otherName, point, radius, amount);
    }
    float GetSpherePackPosition(EngineHandle* spherePack, Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        // Unlike the bone queries, this one writes its output even without an engine: position
        // becomes a default Vector3d, so the caller does not read a stale one. The 0 returned with
        // it is the fallback for the engine's float result.
        if (engine == nullptr) {
            position = Vector3d{};
            return 0.0f;
        }
        return engine->GetSpherePackPosition(spherePack, position);
    }

    // Weapons.
    bool FadeInKey(EngineHandle* package, InternedName key, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeInKey(package, key, seconds);
    }
    bool FadeOutKey(EngineHandle* package, InternedName key, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->FadeOutKey(package, key, seconds);
    }
    // Chosen by name like the mesh state overload, but on an animation system and with a speed and
    // a bone template. The fourth argument and the name together select it.
    bool TriggerAnimation(EngineHandle* system, InternedName key, float speed,
                          EngineHandle* boneTemplate) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TriggerAnimation(system, key, speed, boneTemplate);
    }

    bool SetEffectPosSpool(const EffectHandle& effect, const Vector3d& position,
                           const EngineAngles& orientation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetEffectPosSpool(effect, position, orientation);
    }
    // Takes a final position and orientation, which TerminateEffect does not, and returns the
    // engine's number instead of a bool; 0 stands for no engine.
    int32_t TerminateEffectDeSpool(const EffectHandle& effect, const Vector3d& position,
                                   const EngineAngles& orientation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->TerminateEffectDeSpool(effect, position, orientation) : 0;
    }
    // The radius is given here and not in GetInRange, which passes only the sphere pack and a type
    // mask.
    bool SetSpherePackRangeSearch(EngineHandle* spherePack, uint32_t typeMask, float radius,
                                  int32_t searchType) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr &&
               engine->SetSpherePackRangeSearch(spherePack, typeMask, radius, searchType);
    }
    const SpherePackContext* GetInRange(EngineHandle* spherePack, uint32_t typeMask, int32_t& count) override
    {
        // Cleared first, as in QuerySpherePacks, so a missing engine yields an empty result and
        // not an old count beside a null array.
        count = 0;
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetInRange(spherePack, typeMask, count) : nullptr;
    }
    // The force field spheres live in their own registry, so these three members do not ask for
    // the engine and also work without one. The key given here is what RemoveForceFieldSphere and
    // SetForceFieldSphereVisible use to name the same sphere.
    bool AddForceFieldSphere(uint32_t key, const Vector3d& centre, float radius, bool visible) override
    {
        return ForceFieldSpheres::Get().Add(key, centre, radius, visible);
    }
    bool RemoveForceFieldSphere(uint32_t key) override { return ForceFieldSpheres::Get().Remove(key); }
    bool SetForceFieldSphereVisible(uint32_t key, bool visible) override
    {
        return ForceFieldSpheres::Get().SetVisible(key, visible);
    }
    // Goes through the material factory instead of the engine. A missing factory and an unknown
    // name both end in null, so the caller cannot tell them apart. The handle is the kind that
    // GetSurfaceType and SetSurfaceType take.
    EngineHandle* FindMaterial(InternedName name) override
    {
        MaterialFactory* factory = MaterialFactory::Get();
        Material* material = factory != nullptr ? factory->FindMaterial(name) : nullptr;
        return material != nullptr ? material->GetHandle() : nullptr;
    }
    uint32_t GetSurfaceType(EngineHandle* material) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetSurfaceType(material) : 0;
    }
    // Has no result, so a caller does not learn that the value was dropped when there was no
    // engine.
    void SetSurfaceType(EngineHandle* material, uint32_t surfaceType) override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->SetSurfaceType(material, surfaceType);
    }

    bool SetCustomYonState(EngineHandle* sequence, bool on, float distance) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetCustomYonState(sequence, on, distance);
    }
    float GetYonDistance() override
    {
        // The engine reports four fog values in one call. Only yon is wanted; the other three are
        // there to receive the rest.
        uint32_t fogColour = 0;
        float yon = 8192.0f;
        float fogStart = 0.0f;
        float fogEnd = 0.0f;
        Engine3d* engine = Engine3d::Get();
        // The failure path returns the constant and not yon, since a call that fails may already
        // have written to it. The order of the test matters too: the engine is checked before it
        // is asked.
        if (engine == nullptr || !engine->GetGlobalLightFog(fogColour, yon, fogStart, fogEnd))
            return 8192.0f;
        return yon;
    }
    bool SetMeshSequenceFlagBit(EngineHandle* sequence, bool on) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetMeshSequenceFlagBit(sequence, on);
    }
    bool SetSpherePackFlagBit(EngineHandle* spherePack, bool on) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackFlagBit(spherePack, on);
    }
    // Zero without an engine, so movement scaled by it stands still, and a caller that divides by
    // it has to test for 0.
    float GetFrameTime() override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetFrameTime() : 0.0f;
    }
};

} // namespace

ClientObjectEngine& ClientObjectEngine::Live()
{
    // Built on the first call and shared by every later one; C++ makes that first construction
    // happen once even with several threads. The object has no fields and asks for the engine only
    // inside its members, so Live can be called before an engine exists, and the reference stays
    // valid until the program's statics are destroyed.
    static LiveClientObjectEngine live;
    return live;
}

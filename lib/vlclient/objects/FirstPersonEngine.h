// The engine members that the first-person view calls, under the engine's own names, and the program's
// forwarding of them to the live engine.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

class AnimationListener;
struct Quaternion;
struct EngineHandle;

// Each member does what the engine member of the same name does; tests put a recording engine in its place.
class FirstPersonEngine {
public:
    virtual ~FirstPersonEngine() = default;

    // The program's: forwards to Engine3d::Get(), answering false, null, -1 or 0 while there is no engine.
    static FirstPersonEngine& Live();

    // Mesh sequences: making, attaching, bones, pose, animation, drawing and release.
    virtual EngineHandle* CreateMeshSequence(InternedName meshSystemName) = 0;
    virtual bool ReleaseMeshSequence(EngineHandle* sequence) = 0;
    virtual void SetForceFullRes(EngineHandle* sequence, bool on) = 0;
    virtual bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone) = 0;
    virtual bool DetachSequence(EngineHandle* sequence) = 0;
    // 0 for an unknown bone.
    virtual int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName) = 0;
    virtual bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                           const EngineAngles& rotation, const Vector3d& pivot) = 0;
    virtual bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) = 0;
    virtual bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) = 0;
    virtual bool GetBoneQuat(EngineHandle* sequence, int32_t bone, Quaternion& out) = 0;
    virtual bool ProcessAnims(EngineHandle* sequence, float seconds) = 0;
    virtual bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye) = 0;

    // Animation systems: by key, with reserved indices reported to a listener.
    virtual EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName) = 0;
    virtual bool ReleaseAnimationSystem(EngineHandle* system) = 0;
    virtual bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener) = 0;
    virtual bool AnimId(EngineHandle* system, int32_t index, InternedName key) = 0;
    virtual bool HasTrigger(EngineHandle* system, InternedName key) = 0;
    virtual bool TriggerAnimation(EngineHandle* system, InternedName key, float speed) = 0;
    // Seconds; 0 for an unknown key.
    virtual float GetAnimationDuration(EngineHandle* system, InternedName key) = 0;

    // Effect packages: effects by key and by index, and the bone an effect sits on.
    virtual EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) = 0;
    virtual bool ReleaseEffectPackage(EngineHandle* package) = 0;
    // -1 when absent.
    virtual int32_t GetEffectIndex(EngineHandle* package, InternedName key) = 0;
    virtual int32_t GetEffectBoneIndex(EngineHandle* package, int32_t index) = 0;
    virtual bool TriggerEffect(EngineHandle* package, InternedName key) = 0;
    virtual bool FadeIn(EngineHandle* package, int32_t index, float seconds) = 0;
    virtual bool FadeOut(EngineHandle* package, int32_t index, float seconds) = 0;

    // Materials and skins of a sequence. A null tag removes every swap.
    virtual EngineHandle* LocateMaterial(InternedName name) = 0;
    virtual bool SetSpeedRollUV(EngineHandle* sequence, EngineHandle* material, float speedU,
                                float speedV) = 0;
    virtual bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char* tag) = 0;
    virtual bool RemoveMaterial(EngineHandle* sequence, const char* tag) = 0;
    virtual bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) = 0;
    virtual bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) = 0;
    virtual bool SetSkin(EngineHandle* sequence, const char* skin, const char* tag) = 0;

    // Where the view stands: its portal membership, indoors or out, and the light on its meshes.
    virtual EngineHandle* CreatePortalMembership() = 0;
    virtual bool ReleasePortalMembership(EngineHandle* membership) = 0;
    virtual int32_t NewPortalPos(EngineHandle* membership, const Vector3d& position) = 0;
    virtual bool IsOutside(EngineHandle* membership) = 0;
    virtual bool SetOutside(EngineHandle* sequence, bool outside) = 0;
    virtual bool SetLightModulation(EngineHandle* sequence, float red, float green, float blue) = 0;
    virtual bool ClearLightModulation(EngineHandle* sequence) = 0;

    // The look of a sequence: fades, passes and the texture factor.
    virtual int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate,
                                             int32_t sourceBlend, int32_t destBlend, int32_t toChildren) = 0;
    virtual bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour,
                                               float fadeIn, float hold, float fadeOut,
                                               int32_t toChildren) = 0;
    virtual bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren) = 0;
    virtual bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren) = 0;
    virtual bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool toChildren) = 0;
};

// The first-person view's engine members on the live engine.
#include "vlclient/objects/FirstPersonEngine.h"

#include "game_engine/core/Engine3d.h"

namespace {

// Each member forwards to Engine3d::Get(), or gives the neutral answer while there is no engine.
class LiveFirstPersonEngine final : public FirstPersonEngine {
public:
    // The result type is written out in the members that return a handle, because a bare nullptr
    // would make Call deduce the type of nullptr itself instead of a handle pointer.
    EngineHandle* CreateMeshSequence(InternedName meshSystemName) override
    {
        return Call<EngineHandle*>(nullptr,
                                   [&](Engine3d& e) { return e.CreateMeshSequence(meshSystemName); });
    }
    bool ReleaseMeshSequence(EngineHandle* sequence) override
    {
        return Call(false, [&](Engine3d& e) { return e.ReleaseMeshSequence(sequence); });
    }
    // Does not go through Call, which needs a value to return when there is no engine; here the
    // request is just dropped.
    void SetForceFullRes(EngineHandle* sequence, bool on) override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->SetForceFullRes(sequence, on);
    }
    bool AttachSequence(EngineHandle* child, EngineHandle* parent, InternedName parentBone) override
    {
        return Call(false, [&](Engine3d& e) { return e.AttachSequence(child, parent, parentBone); });
    }
    bool DetachSequence(EngineHandle* sequence) override
    {
        return Call(false, [&](Engine3d& e) { return e.DetachSequence(sequence); });
    }
    // Without an engine the answer is 0, the same as for an unknown bone, so a caller cannot tell
    // the two cases apart by the result.
    int32_t GetBoneIndex(EngineHandle* sequence, InternedName boneName) override
    {
        return Call(0, [&](Engine3d& e) { return e.GetBoneIndex(sequence, boneName); });
    }
    // The vectors and angles are captured by reference, which is sound because Call runs the
    // lambda before it returns.
    bool SetPosRot(EngineHandle* sequence, int32_t bone, const Vector3d& position,
                   const EngineAngles& rotation, const Vector3d& pivot) override
    {
        return Call(false,
                    [&](Engine3d& e) { return e.SetPosRot(sequence, bone, position, rotation, pivot); });
    }
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetRot(sequence, bone, rotation); });
    }
    // Without an engine the output is left untouched, so the caller must check the result or give
    // the vector a value beforehand.
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        return Call(false, [&](Engine3d& e) { return e.GetBonePos(sequence, bone, out); });
    }
    // As with GetBonePos, the quaternion is not written when there is no engine.
    bool GetBoneQuat(EngineHandle* sequence, int32_t bone, Quaternion& out) override
    {
        return Call(false, [&](Engine3d& e) { return e.GetBoneQuat(sequence, bone, out); });
    }
    bool ProcessAnims(EngineHandle* sequence, float seconds) override
    {
        return Call(false, [&](Engine3d& e) { return e.ProcessAnims(sequence, seconds); });
    }
    bool RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye) override
    {
        return Call(false, [&](Engine3d& e) { return e.RenderMeshSequence(sequence, seconds, eye); });
    }

    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName packageName) override
    {
        return Call<EngineHandle*>(
            nullptr, [&](Engine3d& e) { return e.CreateAnimationSystem(sequence, packageName); });
    }
    // False without an engine means that nothing was released by this call; the other release
    // members answer the same way.
    bool ReleaseAnimationSystem(EngineHandle* system) override
    {
        return Call(false, [&](Engine3d& e) { return e.ReleaseAnimationSystem(system); });
    }
    bool ReserveAnimIndex(EngineHandle* system, int32_t count, AnimationListener* listener) override
    {
        return Call(false, [&](Engine3d& e) { return e.ReserveAnimIndex(system, count, listener); });
    }
    bool AnimId(EngineHandle* system, int32_t index, InternedName key) override
    {
        return Call(false, [&](Engine3d& e) { return e.AnimId(system, index, key); });
    }
    bool HasTrigger(EngineHandle* system, InternedName key) override
    {
        return Call(false, [&](Engine3d& e) { return e.HasTrigger(system, key); });
    }
    // The engine member takes one more argument than this interface offers; it is always null
    // here.
    bool TriggerAnimation(EngineHandle* system, InternedName key, float speed) override
    {
        return Call(false, [&](Engine3d& e) { return e.TriggerAnimation(system, key, speed, nullptr); });
    }
    // The fallback must be 0.0f and not 0, because Call takes its result type from it. With a
    // plain 0 the result would be an int, and a duration of 1.5 seconds would come back as 1.
    float GetAnimationDuration(EngineHandle* system, InternedName key) override
    {
        return Call(0.0f, [&](Engine3d& e) { return e.GetAnimationDuration(system, key); });
    }

    // The engine member's third argument is not offered by this interface and is always passed as
    // null.
    EngineHandle* CreateEffectPackage(EngineHandle* sequence, InternedName name) override
    {
        return Call<EngineHandle*>(
            nullptr, [&](Engine3d& e) { return e.CreateEffectPackage(sequence, name, nullptr); });
    }
    bool ReleaseEffectPackage(EngineHandle* package) override
    {
        return Call(false, [&](Engine3d& e) { return e.ReleaseEffectPackage(package); });
    }
    // The fallback is -1 and not 0, matching the answer for an absent effect, so that a missing
    // engine is not mistaken for an effect at index 0.
    int32_t GetEffectIndex(EngineHandle* package, InternedName key) override
    {
        return Call(-1, [&](Engine3d& e) { return e.GetEffectIndex(package, key); });
    }
    // Reaches the engine's GetBoneIndex under another name: that overload takes an effect package
    // and an effect index, while the GetBoneIndex above takes a sequence and a bone name. Without
    // an engine the answer is 0.
    int32_t GetEffectBoneIndex(EngineHandle* package, int32_t index) override
    {
        return Call(0, [&](Engine3d& e) { return e.GetBoneIndex(package, index); });
    }
    bool TriggerEffect(EngineHandle* package, InternedName key) override
    {
        return Call(false, [&](Engine3d& e) { return e.TriggerEffect(package, key); });
    }
    bool FadeIn(EngineHandle* package, int32_t index, float seconds) override
    {
        return Call(false, [&](Engine3d& e) { return e.FadeIn(package, index, seconds); });
    }
    bool FadeOut(EngineHandle* package, int32_t index, float seconds) override
    {
        return Call(false, [&](Engine3d& e) { return e.FadeOut(package, index, seconds); });
    }

    // Null without an engine, so test the handle before passing it on to SetSpeedRollUV.
    EngineHandle* LocateMaterial(InternedName name) override
    {
        return Call<EngineHandle*>(nullptr, [&](Engine3d& e) { return e.LocateMaterial(name); });
    }
    bool SetSpeedRollUV(EngineHandle* sequence, EngineHandle* material, float speedU, float speedV) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetSpeedRollUV(sequence, material, speedU, speedV); });
    }
    bool SetSwapPackage(EngineHandle* sequence, InternedName packageName, const char* tag) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetSwapPackage(sequence, packageName, tag); });
    }
    bool RemoveMaterial(EngineHandle* sequence, const char* tag) override
    {
        return Call(false, [&](Engine3d& e) { return e.RemoveMaterial(sequence, tag); });
    }
    // The last argument has no use in this class but is still handed to the engine member, as it
    // is in HideMaterial.
    bool ShowMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) override
    {
        return Call(false, [&](Engine3d& e) { return e.ShowMaterial(sequence, materialName, unused); });
    }
    bool HideMaterial(EngineHandle* sequence, const char* materialName, int32_t unused) override
    {
        return Call(false, [&](Engine3d& e) { return e.HideMaterial(sequence, materialName, unused); });
    }
    bool SetSkin(EngineHandle* sequence, const char* skin, const char* tag) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetSkin(sequence, skin, tag); });
    }

    // Null without an engine. The handle is what NewPortalPos and IsOutside take, and it is given
    // back through ReleasePortalMembership.
    EngineHandle* CreatePortalMembership() override
    {
        return Call<EngineHandle*>(nullptr, [&](Engine3d& e) { return e.CreatePortalMembership(); });
    }
    bool ReleasePortalMembership(EngineHandle* membership) override
    {
        return Call(false, [&](Engine3d& e) { return e.ReleasePortalMembership(membership); });
    }
    int32_t NewPortalPos(EngineHandle* membership, const Vector3d& position) override
    {
        return Call(0, [&](Engine3d& e) { return e.NewPortalPos(membership, position); });
    }
    // False without an engine reads the same as being indoors, so the result alone does not show
    // that the engine answered.
    bool IsOutside(EngineHandle* membership) override
    {
        return Call(false, [&](Engine3d& e) { return e.IsOutside(membership); });
    }
    // Takes a mesh sequence, not the portal membership that IsOutside reads. Nothing here links
    // the two, so the caller has to carry the answer from one to the other.
    bool SetOutside(EngineHandle* sequence, bool outside) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetOutside(sequence, outside); });
    }
    bool SetLightModulation(EngineHandle* sequence, float red, float green, float blue) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetLightModulation(sequence, red, green, blue); });
    }
    bool ClearLightModulation(EngineHandle* sequence) override
    {
        return Call(false, [&](Engine3d& e) { return e.ClearLightModulation(sequence); });
    }

    // Answers 0 without an engine, and no fade is started. The blend modes and the child flag are
    // passed on unchanged, with no range check here.
    int32_t SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t sourceBlend,
                                     int32_t destBlend, int32_t toChildren) override
    {
        return Call(0, [&](Engine3d& e) {
            return e.SurfaceEffectAlphaChange(sequence, target, rate, sourceBlend, destBlend, toChildren);
        });
    }
    // The three times go to the engine in the order fade in, hold, fade out. All are floats, so
    // swapping two of them would still compile.
    bool SurfaceEffectSecondPassChange(EngineHandle* sequence, InternedName material, uint32_t colour,
                                       float fadeIn, float hold, float fadeOut, int32_t toChildren) override
    {
        return Call(false, [&](Engine3d& e) {
            return e.SurfaceEffectSecondPassChange(sequence, material, colour, fadeIn, hold, fadeOut,
                                                   toChildren);
        });
    }
    bool SetFirstPassState(EngineHandle* sequence, bool on, bool toChildren) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetFirstPassState(sequence, on, toChildren); });
    }
    bool SetTfactor(EngineHandle* sequence, uint32_t colour, bool toChildren) override
    {
        return Call(false, [&](Engine3d& e) { return e.SetTfactor(sequence, colour, toChildren); });
    }
    bool SetSecondPassMaterial(EngineHandle* sequence, InternedName material, bool toChildren) override
    {
        return Call(false,
                    [&](Engine3d& e) { return e.SetSecondPassMaterial(sequence, material, toChildren); });
    }

private:
    // Runs the member on the current engine, or returns the given neutral answer when there is
    // none. The result type comes from that answer unless it is named, so the fallback's type
    // matters as much as its value: false gives bool, -1 gives int and 0.0f gives float. The
    // engine's own answer is then cast to the same type.
    template <typename Result, typename Member> static Result Call(Result none, Member member)
    {
        // Fetched once per call, so the pointer that is tested is the one that is used, and none
        // is kept between calls. An engine created later is therefore picked up by the next call.
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? static_cast<Result>(member(*engine)) : none;
    }
};

} // namespace

// Returns the same object each time, through the abstract interface, so callers depend only on
// FirstPersonEngine and the forwarding class stays private to this source.
FirstPersonEngine& FirstPersonEngine::Live()
{
    // Built on the first call and kept until the program ends. It has no fields, so sharing it
    // between callers shares no state beyond the engine's own.
    static LiveFirstPersonEngine engine;
    return engine;
}

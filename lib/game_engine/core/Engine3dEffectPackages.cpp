// The engine's effect-package members: packages made, queued, released and rebuilt, and the effects of a
// package steered by index or by key. An index outside the package fails like a bad handle.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageFactory.h"

namespace {

// The package when the handle passes its check and the index names one of its effects.
EffectPackage* CheckSlot(EngineHandle* handle, int32_t index, const char* label)
{
    // The label is the calling member's own name, handed on so that the handle check is made under
    // that name.
    EffectPackage* package = CheckHandle<EffectPackage>(handle, label);
    // The package is tested first because the slot count is read from it. Accepted indices run
    // from 0 to GetSlotCount() - 1: with three slots, 2 passes and 3 fails, and a package with no
    // slots refuses every index.
    if (!package || index < 0 || static_cast<size_t>(index) >= package->GetSlotCount())
        return nullptr;
    return package;
}

} // namespace

EngineHandle* Engine3d::CreateEffectPackage(EngineHandle* sequence, InternedName name,
                                            ScriptEventReceiver* receiver)
{
    // A null sequence is allowed and leaves this null, so the package is made without one. A
    // sequence that is given but fails its check ends the call instead, and no package is made.
    MeshSequence* bound = nullptr;
    if (sequence) {
        bound = CheckHandle<MeshSequence>(sequence, "CreateEffectPackage");
        if (!bound)
            return nullptr;
    }
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    EffectPackage* package = packages ? packages->CreateEffectPackage(bound, name, receiver) : nullptr;
    // The game gets the package's handle, not its pointer. The other members turn that handle back
    // into the package through CheckHandle.
    return package ? package->GetHandle() : nullptr;
}

bool Engine3d::RenderEffectPackage(EngineHandle* handle)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "RenderEffectPackage");
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    if (!package || !packages)
        return false;
    // This only puts the package in the factory's queue. The queue is worked through later, when
    // UpdateEffects calls UpdateQueuedPackages, so true means queued and not drawn.
    packages->QueueEffectPackage(package);
    return true;
}

bool Engine3d::ReleaseEffectPackage(EngineHandle* handle)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "ReleaseEffectPackage");
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    if (!package || !packages)
        return false;
    // The release goes through the factory, which also made the package. The call gives nothing
    // back to test, so true means that the handle and the factory were there.
    packages->ReleaseEffectPackage(package);
    return true;
}

bool Engine3d::ReCompileEffectPackage(EngineHandle* handle)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "ReCompileEffectPackage");
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    if (!package || !packages)
        return false;
    // True says the request reached the factory; how the rebuild went is not reported here.
    packages->ReCompileEffectPackage(package);
    return true;
}

bool Engine3d::ToggleEffect(EngineHandle* handle, int32_t index)
{
    EffectPackage* package = CheckSlot(handle, index, "ToggleEffect");
    // The package's own answer is returned, so false can mean a refused handle, a refused index or
    // a toggle the package turned down.
    return package && package->ToggleEffect(index);
}

// This overload fades one effect of a package, picked by index. The one taking an EffectHandle
// fades a single running effect and returns an int32_t.
bool Engine3d::FadeIn(EngineHandle* handle, int32_t index, float seconds)
{
    EffectPackage* package = CheckSlot(handle, index, "FadeIn");
    if (!package)
        return false;
    package->FadeIn(index, seconds);
    return true;
}

// Works as FadeIn does: the index is checked here, the time goes through unchanged, and true means
// the fade was asked for.
bool Engine3d::FadeOut(EngineHandle* handle, int32_t index, float seconds)
{
    EffectPackage* package = CheckSlot(handle, index, "FadeOut");
    if (!package)
        return false;
    package->FadeOut(index, seconds);
    return true;
}

bool Engine3d::TriggerEffect(EngineHandle* handle, InternedName key)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "TriggerEffect");
    // A key needs no slot check, because the package looks it up itself and its answer is the
    // result.
    return package && package->TriggerEffect(key);
}

bool Engine3d::SetWorldPosition(EngineHandle* handle, int32_t index, const Vector3d& position)
{
    EffectPackage* package = CheckSlot(handle, index, "SetWorldPosition");
    if (!package)
        return false;
    package->SetWorldPosition(index, position);
    return true;
}

bool Engine3d::SetWorldPositionAndOrientation(EngineHandle* handle, int32_t index, const Vector3d& position,
                                              const EngineAngles& orientation)
{
    EffectPackage* package = CheckSlot(handle, index, "SetWorldPositionAndOrientation");
    if (!package)
        return false;
    // The package takes its angles as an array, so the struct is unpacked in x, y, z order.
    const int32_t angles[3] = {orientation.x, orientation.y, orientation.z};
    package->SetWorldPositionAndOrientation(index, position, angles);
    return true;
}

bool Engine3d::SetRawColor(EngineHandle* handle, int32_t index, uint32_t colour)
{
    EffectPackage* package = CheckSlot(handle, index, "SetRawColor");
    if (!package)
        return false;
    package->SetRawColor(index, colour);
    return true;
}

// Colours an effect by its place in a package. Overloads taking an EffectHandle exist beside it,
// so the type of the first argument decides which one runs.
bool Engine3d::SetModulateColor(EngineHandle* handle, int32_t index, uint32_t colour)
{
    EffectPackage* package = CheckSlot(handle, index, "SetModulateColor");
    if (!package)
        return false;
    package->SetModulateColor(index, colour);
    return true;
}

bool Engine3d::ChangeEmitter(EngineHandle* handle, int32_t index, float interval)
{
    EffectPackage* package = CheckSlot(handle, index, "ChangeEmitter");
    if (!package)
        return false;
    package->ChangeEmitter(index, interval);
    return true;
}

int32_t Engine3d::GetEffectIndex(EngineHandle* handle, InternedName key)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "GetEffectIndex");
    // The -1 for a refused handle lies outside the range CheckSlot accepts. A result passed
    // straight to one of the index members is therefore refused there and does no harm.
    return package ? package->GetEffectIndex(key) : -1;
}

const char* Engine3d::GetActualEffectName(EngineHandle* handle, int32_t index)
{
    EffectPackage* package = CheckSlot(handle, index, "GetActualEffectName");
    // Callers must test for null, which is the answer to a bad handle or an index outside the
    // package.
    return package ? package->GetActualEffectName(index) : nullptr;
}

// The index picks the effect, and the result is that effect's bone. A refused handle or index
// gives 0, so 0 alone does not show that the effect was found.
int32_t Engine3d::GetBoneIndex(EngineHandle* handle, int32_t index)
{
    EffectPackage* package = CheckSlot(handle, index, "GetBoneIndex");
    return package ? package->GetBoneIndex(index) : 0;
}

bool Engine3d::IsInfinite(EngineHandle* handle, int32_t index)
{
    EffectPackage* package = CheckSlot(handle, index, "IsInfinite");
    return package && package->IsInfinite(index);
}

bool Engine3d::FadeInKey(EngineHandle* handle, InternedName key, float seconds)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "FadeInKey");
    // The key is resolved by the package, so false covers both a refused handle and a fade the
    // package did not carry out.
    return package && package->FadeInKey(key, seconds);
}

// Unlike ToggleEffect, which takes only an index, the keyed toggle also passes a time on to the
// package.
bool Engine3d::ToggleKey(EngineHandle* handle, InternedName key, float seconds)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "ToggleKey");
    return package && package->ToggleKey(key, seconds);
}

bool Engine3d::FadeOutKey(EngineHandle* handle, InternedName key, float seconds)
{
    EffectPackage* package = CheckHandle<EffectPackage>(handle, "FadeOutKey");
    // A handle that fails its check gives true here, where FadeInKey and ToggleKey give false. The
    // package's answer counts only when there is a package.
    return !package || package->FadeOutKey(key, seconds);
}

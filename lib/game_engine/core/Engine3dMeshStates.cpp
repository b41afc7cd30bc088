// The engine's mesh-state members: ids, doors, swapped materials, location, report, keyed effects,
// animations, script events, lighting and destroyed states of placed mesh items.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineResultLists.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/LeafNode.h"

// Turns calls made with an engine handle into calls on the MeshState behind it. CheckHandle gets
// the handle and a label for the call, and a null result gives a plain failure value such as
// false, null or zero, apart from the two calls that return text. Where MeshState's own method
// returns a bool, the result joins both outcomes, so false can mean a bad handle or a refusal.
// Objects go back to the caller as handles, not pointers. The name and the report text live in the
// shared EngineResults object, so a later call for another state reuses the same storage.
bool Engine3d::SetMeshStateGuid(EngineHandle* handle, int32_t uniqueId)
{
    MeshState* state = CheckHandle<MeshState>(handle, "SetMeshStateGuid");
    if (!state)
        return false;
    state->SetMeshStateGuid(uniqueId);
    return true;
}

int32_t Engine3d::GetMeshStateGuid(EngineHandle* handle)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateGuid");
    // Zero also stands for a failed handle, so a caller cannot tell that case from a state whose
    // id is 0.
    return state ? state->GetMeshStateGuid() : 0;
}

bool Engine3d::OpenMeshState(EngineHandle* handle)
{
    MeshState* state = CheckHandle<MeshState>(handle, "OpenMeshState");
    if (!state)
        return false;
    state->OpenMeshState();
    return true;
}

bool Engine3d::CloseMeshState(EngineHandle* handle)
{
    MeshState* state = CheckHandle<MeshState>(handle, "CloseMeshState");
    if (!state)
        return false;
    state->CloseMeshState();
    return true;
}

bool Engine3d::IsMeshStateOpen(EngineHandle* handle)
{
    MeshState* state = CheckHandle<MeshState>(handle, "IsMeshStateOpen");
    // A failed handle gives false here and in IsMeshStateClosed as well, so the two are not
    // opposites. False from this one does not prove that the state is closed.
    return state && !state->IsClosed();
}

bool Engine3d::IsMeshStateClosed(EngineHandle* handle)
{
    MeshState* state = CheckHandle<MeshState>(handle, "IsMeshStateClosed");
    return state && state->IsClosed();
}

EngineHandle* Engine3d::GetMeshStateActiveMaterial(EngineHandle* handle, EngineHandle* materialHandle)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateActiveMaterial");
    const Material* material = CheckHandle<Material>(materialHandle, "GetMeshStateActiveMaterial");
    // Both handles have been checked by this point, so either one failing gives null. The caller
    // sees the same null when the state returns no active material for the given one.
    if (!state || !material)
        return nullptr;
    Material* active = state->GetActiveMaterial(material);
    return active ? active->GetHandle() : nullptr;
}

InternedName Engine3d::GetMeshStateName(EngineHandle* handle)
{
    EngineResultLists& results = EngineResults();
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateName");
    // The shared slot is written only when the state has an item. Otherwise the method returns the
    // name the slot already held, so a returned name does not prove that the handle was good.
    if (state && state->item)
        results.meshStateName = state->item->baseName;
    return results.meshStateName;
}

bool Engine3d::IsMeshStateOutside(EngineHandle* handle)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateName");
    if (!state || !state->item)
        return false;
    // One side facing outside is enough: an item with some other space in portalSpace1 and
    // kSpaceOutside in portalSpace2 still counts as outside.
    return state->item->portalSpace1 == MeshItem::kSpaceOutside ||
           state->item->portalSpace2 == MeshItem::kSpaceOutside;
}

bool Engine3d::GetMeshStateLocation(EngineHandle* handle, Vector3d& position, int32_t angles[3])
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateLocation:int");
    if (!state)
        return false;
    // This overload has the state fill a local quaternion, then converts it to the three integer
    // angles. On a failed handle neither position nor angles is written, so the caller must test
    // the result before reading them.
    Quaternion rotation;
    state->GetMeshStateLocation(position, rotation);
    Quaternion::ToAngles16(rotation, angles);
    return true;
}

bool Engine3d::GetMeshStateLocation(EngineHandle* handle, Vector3d& position, Quaternion& rotation)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateLocation:quat");
    if (!state)
        return false;
    state->GetMeshStateLocation(position, rotation);
    return true;
}

EngineHandle* Engine3d::GetMeshStateSequence(EngineHandle* handle)
{
    MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateSequence");
    MeshSequence* sequence = state ? state->GetMeshStateSequence(false) : nullptr;
    return sequence ? sequence->GetHandle() : nullptr;
}

EngineHandle* Engine3d::GetMeshStateParent(EngineHandle* handle)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateParent");
    // The && binds tighter than the ?:, so leaf is read only through a good state. A state without
    // a leaf gives null, just as a failed handle does.
    return state && state->leaf ? state->leaf->GetHandle() : nullptr;
}

const char* Engine3d::GetMeshStateInfo(EngineHandle* handle)
{
    std::string& text = EngineResults().meshStateInfo;
    // Clearing before the handle check makes a failed handle return empty text instead of the
    // previous report. The returned pointer leads into the shared string, so the text must be used
    // or copied before the next call.
    text.clear();
    if (const MeshState* state = CheckHandle<MeshState>(handle, "GetMeshStateInfo"))
        state->GetMeshStateInfo(text);
    return text.c_str();
}

bool Engine3d::AddMeshStateSurfaceEffect(EngineHandle* handle, InternedName key, int32_t scope,
                                         const char* name)
{
    MeshState* state = CheckHandle<MeshState>(handle, "meshstate");
    return state && state->AddSurfaceEffect(key, scope, name);
}

bool Engine3d::RemoveMeshStateSurfaceEffect(EngineHandle* handle, int32_t scope, const char* name)
{
    MeshState* state = CheckHandle<MeshState>(handle, "meshstate");
    return state && state->RemoveSurfaceEffect(scope, name);
}

bool Engine3d::FadeInKey(EngineHandle* handle, InternedName key, float value, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "FadeInKey");
    return state && state->FadeInKey(key, value, scope);
}

bool Engine3d::FadeOutKey(EngineHandle* handle, InternedName key, float value, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "FadeOutKey");
    return state && state->FadeOutKey(key, value, scope);
}

bool Engine3d::ToggleKey(EngineHandle* handle, InternedName key, float value, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "ToggleKey");
    return state && state->ToggleKey(key, value, scope);
}

bool Engine3d::TriggerAnimation(EngineHandle* handle, InternedName animation, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "TriggerAnimation");
    return state && state->TriggerAnimation(animation, scope);
}

bool Engine3d::StopAnimation(EngineHandle* handle, InternedName animation, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "StopAnimation");
    return state && state->StopAnimation(animation, scope);
}

bool Engine3d::SetEmitterTimeScale(EngineHandle* handle, InternedName key, float value, int32_t scope)
{
    MeshState* state = CheckHandle<MeshState>(handle, "SetEmitterTimeScale");
    return state && state->SetEmitterTimeScale(key, value, scope);
}

bool Engine3d::IsVisible(EngineHandle* handle)
{
    const MeshState* state = CheckHandle<MeshState>(handle, "IsVisible");
    return state && state->IsVisible();
}

bool Engine3d::SetTfactor(EngineHandle* handle, uint32_t colour)
{
    MeshState* state = CheckHandle<MeshState>(handle, "SetTfactor");
    if (!state)
        return false;
    // SetTfactor gives no result of its own, so the true below says only that the handle passed.
    state->SetTfactor(colour);
    return true;
}

int32_t Engine3d::TriggerScriptEvent(EngineHandle* handle, const EffectScriptEvent& event)
{
    MeshState* state = CheckHandle<MeshState>(handle, "TriggerScriptEvent");
    return state ? state->TriggerScriptEvent(event) : 0;
}

bool Engine3d::SetInteriorLighting(EngineHandle* handle, InternedName light, float seconds)
{
    MeshState* state = CheckHandle<MeshState>(handle, "SetInteriorLighting");
    // The caller cannot choose a scope here as it can for the keyed effects: kScopeAll is passed
    // each time.
    return state && state->SetInteriorLighting(light, seconds, MeshState::kScopeAll);
}

bool Engine3d::SetDestroyedMeshState(EngineHandle* handle, bool destroyed)
{
    MeshState* state = CheckHandle<MeshState>(handle, "SetDestroyedMeshState");
    return state && state->SetDestroyedMeshState(destroyed);
}

bool Engine3d::SetDestroyedMeshState(EngineHandle* handle)
{
    // Shorthand for the destroying case only. Undoing it takes the two-argument overload with
    // false.
    return SetDestroyedMeshState(handle, true);
}

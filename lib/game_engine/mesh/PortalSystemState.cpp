// The per-placement state block of a mesh system with a portal system.
#include "game_engine/mesh/PortalSystemState.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSystem.h"

namespace {

// Owns the mesh states of one placement of a portal system and the interior light it is drawn
// with. The constructor allocates one array for items and one for regions and lets the portal
// system initialise them; the key, effect and animation calls go through Broadcast, which filters
// the states by portal space. Lighting works in two steps: SetInteriorLighting records the two
// lights and the start time, and UpdateLighting mixes them by the time passed and hands the result
// to the mesh renderer. Without a renderer the clock reads 0.
float EngineNow()
{
    const RenderCore* renderer = RenderCore::Get();
    return renderer ? renderer->GetEngineTime() : 0.0f;
}

Light* FindLight(const char* name)
{
    LightFactory* lights = LightFactory::Get();
    return lights ? lights->GetLight(InternedName(name), false) : nullptr;
}

} // namespace

PortalSystemState::PortalSystemState() = default;

PortalSystemState::PortalSystemState(PortalSystem* system, LeafNode* leafNode)
    : portalSystem(system), leaf(leafNode)
{
    if (!system)
        return;
    // InitStates runs only when both allocations succeeded and a leaf is given; without a leaf the
    // arrays are still allocated.
    if (AllocateStates(system->GetMeshItemCount(), system->GetRegionCount() + 1) && leafNode)
        system->InitStates(*this, *leafNode);
}

PortalSystemState::~PortalSystemState()
{
    ReleaseStates();
}

// Pointers and counts are reset together, so that lookups and broadcasts find no states
// afterwards. AllocateStates relies on this before it makes new arrays.
void PortalSystemState::ReleaseStates()
{
    if (MyMem* memory = MyMem::Get()) {
        memory->Delete(itemStates);
        memory->Delete(regionStates);
    }
    itemStates = regionStates = nullptr;
    itemStateCount = regionStateCount = 0;
}

bool PortalSystemState::AllocateStates(int32_t items, int32_t regions)
{
    ReleaseStates();
    MyMem* memory = MyMem::Get();
    if (!memory)
        return false;
    if (items > 0) {
        itemStates = memory->NewArray<MeshState>(static_cast<size_t>(items));
        // The count follows the pointer: a failed allocation leaves it 0, so index checks and
        // loops never touch a null array.
        itemStateCount = itemStates ? items : 0;
    }
    if (regions > 0) {
        regionStates = memory->NewArray<MeshState>(static_cast<size_t>(regions));
        regionStateCount = regionStates ? regions : 0;
    }
    // A length of 0 or less asks for nothing and counts as success. When one array fails, the
    // other stays in place.
    return (items <= 0 || itemStates) && (regions <= 0 || regionStates);
}

MeshState* PortalSystemState::GetItemState(int32_t index) const
{
    if (index >= 0 && index < itemStateCount)
        return &itemStates[index];
    EngineLogPrintf(GetEngineLog(), "Mesh item index %d outside the %d item states of %s\n", index,
                    itemStateCount, name.Text());
    return nullptr;
}

MeshState* PortalSystemState::GetRegionState(int32_t index) const
{
    if (index >= 0 && index < regionStateCount)
        return &regionStates[index];
    EngineLogPrintf(GetEngineLog(), "Region index %d outside the %d region states of %s\n", index,
                    regionStateCount, name.Text());
    return nullptr;
}

void PortalSystemState::VisitItemStates(const std::function<void(EngineHandle*)>& visitor)
{
    for (int32_t i = 0; i < itemStateCount; ++i)
        visitor(itemStates[i].GetHandle());
}

bool PortalSystemState::Broadcast(int32_t space, const std::function<bool(MeshState&)>& call)
{
    // The call stands before "|| any" below, so it runs for every matching state; the other order
    // would stop calling after the first true.
    bool any = false;
    const auto visit = [&](MeshState* states, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            MeshState& state = states[i];
            // A state without an item is reached only through kAllSpaces, as it has no portal
            // space to compare.
            if (space == kAllSpaces || (state.item && state.item->portalSpace1 == space))
                any = call(state) || any;
        }
    };
    visit(regionStates, regionStateCount);
    visit(itemStates, itemStateCount);
    return any;
}

bool PortalSystemState::FadeInKey(InternedName key, float value, int32_t space)
{
    return Broadcast(space, [&](MeshState& s) { return s.FadeInKey(key, value, MeshState::kScopeState); });
}

bool PortalSystemState::FadeOutKey(InternedName key, float value, int32_t space)
{
    return Broadcast(space, [&](MeshState& s) { return s.FadeOutKey(key, value, MeshState::kScopeState); });
}

bool PortalSystemState::ToggleKey(InternedName key, float value, int32_t space)
{
    return Broadcast(space, [&](MeshState& s) { return s.ToggleKey(key, value, MeshState::kScopeState); });
}

bool PortalSystemState::SetEmitterTimeScale(InternedName key, float value, int32_t space)
{
    return Broadcast(space,
                     [&](MeshState& s) { return s.SetEmitterTimeScale(key, value, MeshState::kScopeState); });
}

bool PortalSystemState::AddSurfaceEffect(InternedName key, const char* effectName, int32_t space)
{
    return Broadcast(
        space, [&](MeshState& s) { return s.AddSurfaceEffect(key, MeshState::kScopeState, effectName); });
}

bool PortalSystemState::RemoveSurfaceEffect(const char* effectName, int32_t space)
{
    return Broadcast(space,
                     [&](MeshState& s) { return s.RemoveSurfaceEffect(MeshState::kScopeState, effectName); });
}

bool PortalSystemState::TriggerAnimation(InternedName animation, int32_t space)
{
    return Broadcast(space,
                     [&](MeshState& s) { return s.TriggerAnimation(animation, MeshState::kScopeState); });
}

bool PortalSystemState::StopAnimation(InternedName animation, int32_t space)
{
    return Broadcast(space, [&](MeshState& s) { return s.StopAnimation(animation, MeshState::kScopeState); });
}

bool PortalSystemState::SetInteriorLighting(InternedName lightName, float duration)
{
    Light* const oldTarget = targetLight;
    Light* const oldPrevious = previousLight;
    flags &= ~kBlending;
    blendStart = EngineNow();
    blendDuration = duration;

    // The former target becomes the start of the new blend; either end falls back to
    // global_interior when it is missing.
    previousLight = oldTarget;
    LightFactory* lights = LightFactory::Get();
    targetLight = lights ? lights->GetLight(lightName, false) : nullptr;
    if (!targetLight)
        targetLight = FindLight("global_interior");
    if (!previousLight)
        previousLight = FindLight("global_interior");

    // A blend starts when the two ends differ or when either changed in this call. Asking for B
    // when both ends are already B leaves the flag clear, and UpdateLighting then holds B.
    if (targetLight != previousLight || targetLight != oldTarget || previousLight != oldPrevious)
        flags |= kBlending;
    return (flags & kBlending) != 0;
}

bool PortalSystemState::UpdateLighting()
{
    Light* used = nullptr;
    if (flags & kBlending) {
        const float t = EngineNow() - blendStart;
        // Tested before the division below, so a duration of 0 ends the blend without dividing.
        // With a duration of 2, t = 0.5 mixes at 0.25.
        if (t >= blendDuration || !previousLight || !targetLight) {
            // The blend has ended (or has nothing to blend from): the target is held from now on.
            used = targetLight ? targetLight : previousLight;
            // Has to be cleared: without a blend, the branch below prefers previousLight and would
            // return to the old light on the next call.
            previousLight = nullptr;
            flags &= ~kBlending;
        } else {
            blendedLight.Interpolate(*previousLight, *targetLight, t / blendDuration);
            used = &blendedLight;
        }
    } else {
        used = previousLight ? previousLight : targetLight;
    }
    if (!used)
        return false;
    currentLight = used;
    // The renderer gets the address of the member, not of the light, so a later change of
    // currentLight shows through the same slot.
    if (MeshRender* render = MeshRender::Get())
        render->lightingSlot = &currentLight;
    return true;
}

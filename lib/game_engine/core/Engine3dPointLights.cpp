// The engine's effect point-light members: the effect system's table of up to eight light spheres, one of
// which may hold the viewer.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectZone.h"

// Adds, removes, switches and clears light zones held by the effect system, each found by the
// caller's key. Every call looks the effect system up again, and without one the calls that report
// a result return false.
bool Engine3d::AddEffectPointLight(const Vector3d& position, float radius, int32_t key, bool on)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects)
        return false;
    // A key already present counts as success, but its position, radius and on state stay as they
    // were; new values need the key removed first.
    if (effects->FindZone(key))
        return true;
    if (!effects->AddZone(key, position, radius))
        return false;
    // The zone exists only after AddZone succeeds, so its state is set through a second lookup.
    effects->FindZone(key)->enabled = on ? 1 : 0;
    return true;
}

bool Engine3d::RemoveEffectPointLight(int32_t key)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects || !effects->FindZone(key))
        return false;
    effects->RemoveZone(key);
    return true;
}

bool Engine3d::SetEffectPointLightState(int32_t key, bool on)
{
    EffectFactory* effects = EffectFactory::Get();
    EffectZone* light = effects ? effects->FindZone(key) : nullptr;
    if (!light)
        return false;
    light->enabled = on ? 1 : 0;
    return true;
}

void Engine3d::SelectEffectPointLight(const Vector3d* position)
{
    EffectFactory* effects = EffectFactory::Get();
    if (effects && position)
        effects->SetViewerPosition(*position);
}

void Engine3d::ClearEffectPointLights()
{
    if (EffectFactory* effects = EffectFactory::Get())
        effects->ClearZones();
}

// The engine's decal and projected-shadow members, forwarded to the two factories.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/render/RenderCore.h"

// Draws decals and then shadows for a frame, and passes decal and shadow requests and settings on
// to DecalFactory and ShadowFactory. Each member fetches its factory anew and tests it; with none,
// requests and settings are dropped and queries give a fixed fallback. Nothing is stored here, so
// settings must be made once the factory exists.
bool Engine3d::RenderDecalsAndShadows()
{
    if (DecalFactory* decals = DecalFactory::Get()) {
        RenderCore* core = RenderCore::Get();
        // Without a render core the decals are still drawn, with a frame time of 0.
        decals->RenderDecals(core ? core->GetFrameTime() : 0.0f);
    }
    // The result reports the shadows only; how the decals fared is not part of it.
    ShadowFactory* shadows = ShadowFactory::Get();
    return shadows && shadows->RenderShadows();
}

const InternedName* Engine3d::GetDecalPackageNames(int32_t& count)
{
    count = 0;
    DecalFactory* decals = DecalFactory::Get();
    return decals ? decals->GetPackageNames(count) : nullptr;
}

// The fallback without a factory is surface type 1, not 0.
int32_t Engine3d::GetDecalSurfaceType(const Vector3d& point)
{
    DecalFactory* decals = DecalFactory::Get();
    return decals ? decals->GetSurfaceType(point) : 1;
}

bool Engine3d::FadeDecalsNear(const char* texture, const char* otherTexture, const Vector3d& point,
                              float radius, float amount)
{
    DecalFactory* decals = DecalFactory::Get();
    // Null texture text is replaced by an empty string before the name is made, so it does not
    // stop the call, whereas a null package does in RemoveDecalsNear.
    return decals &&
           decals->FadeDecalsNear(InternedName(texture ? texture : ""),
                                  InternedName(otherTexture ? otherTexture : ""), point, radius, amount);
}

bool Engine3d::RemoveDecalsNear(const char* package, const Vector3d& point)
{
    DecalFactory* decals = DecalFactory::Get();
    return decals && package && decals->RemoveDecalsNear(InternedName(package), point);
}

bool Engine3d::PlaceDecalByName(const char* package, RaytraceTask* hit)
{
    DecalFactory* decals = DecalFactory::Get();
    return decals && package && decals->PlaceDecalByName(InternedName(package), hit);
}

// Same placement as PlaceDecalByName, but for a caller that already has an interned name; the
// outcome becomes 1 or 0.
int32_t Engine3d::AddDecalAt(InternedName package, RaytraceTask* hit)
{
    DecalFactory* decals = DecalFactory::Get();
    return decals && decals->PlaceDecalByName(package, hit) ? 1 : 0;
}

void Engine3d::SetDecalDetail(int32_t detail)
{
    if (DecalFactory* decals = DecalFactory::Get())
        decals->SetDecalMode(detail);
}

// 0 can be the mode itself or the sign that there is no factory.
int32_t Engine3d::GetDecalDetail()
{
    DecalFactory* decals = DecalFactory::Get();
    return decals ? decals->GetDecalMode() : 0;
}

void Engine3d::SetSurfaceTypeProvider(SurfaceTypeProvider* provider)
{
    if (DecalFactory* decals = DecalFactory::Get())
        decals->SetSurfaceTypeProvider(provider);
}

void Engine3d::ClearAllDecals()
{
    if (DecalFactory* decals = DecalFactory::Get())
        decals->ClearAllDecals();
}

// The result is true with or without a factory; use GetShadowMode to see the mode in force.
bool Engine3d::SetShadowMode(int32_t mode)
{
    if (ShadowFactory* shadows = ShadowFactory::Get())
        shadows->SetShadowMode(mode);
    return true;
}

int32_t Engine3d::GetShadowMode()
{
    ShadowFactory* shadows = ShadowFactory::Get();
    return shadows ? shadows->GetShadowMode() : 0;
}

// Gives back the argument, not the factory's state.
bool Engine3d::SetShadowsEnabled(bool enabled)
{
    if (ShadowFactory* shadows = ShadowFactory::Get())
        shadows->SetEnabled(enabled);
    return enabled;
}

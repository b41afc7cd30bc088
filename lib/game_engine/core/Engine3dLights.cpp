// The engine's light members: dynamic lights, the global light and its fog, and the light set.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/render/DynamicLight.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/RenderCore.h"

namespace {

// The colour the game selected the light set with, kept per engine.
struct LightSetColour {
    // The engine generation these values belong to, compared on each access by
    // CurrentLightSetColour.
    uint32_t generation = 0;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

LightSetColour& CurrentLightSetColour()
{
    static LightSetColour colour;
    // The static outlives a single engine, so a change of generation puts the colour back to
    // white. Red 0.5 set under generation 1 reads as 1.0 at the first access under generation 2.
    if (colour.generation != Engine3d::GetGeneration()) {
        colour = LightSetColour();
        // The reset above has put the generation back to 0. Without this stamp the next call would
        // reset again and lose the colour just set.
        colour.generation = Engine3d::GetGeneration();
    }
    return colour;
}

} // namespace

EngineHandle* Engine3d::CreateDynamicLight(InternedName lightName, const Vector3d& position)
{
    DynamicLightFactory* factory = DynamicLightFactory::Get();
    DynamicLight* light = factory ? factory->CreateDynamicLight(lightName, position) : nullptr;
    // No factory and a light that could not be made both end as a null handle.
    return light ? light->GetHandle() : nullptr;
}

bool Engine3d::ReleaseDynamicLight(EngineHandle* handle, float fadeSeconds)
{
    DynamicLight* light = CheckHandle<DynamicLight>(handle, "ReleaseDynamicLight");
    DynamicLightFactory* factory = DynamicLightFactory::Get();
    if (!light || !factory)
        return false;
    // The fade time is left to the factory, which takes the light over from here.
    factory->ReleaseDynamicLight(light, fadeSeconds);
    return true;
}

bool Engine3d::SetDynamicLightPosition(EngineHandle* handle, const Vector3d& position)
{
    DynamicLight* light = CheckHandle<DynamicLight>(handle, "SetDynamicLightPosition");
    if (!light)
        return false;
    light->SetPosition(position);
    return true;
}

bool Engine3d::PostDynamicLight(EngineHandle* handle)
{
    DynamicLight* light = CheckHandle<DynamicLight>(handle, "PostDynamicLight");
    DynamicLightFactory* factory = DynamicLightFactory::Get();
    if (!light || !factory)
        return false;
    factory->PostDynamicLight(light);
    return true;
}

// Dynamic lights have their own step; UpdateEffects makes no call to this factory.
bool Engine3d::UpdateDynamicLights(float seconds)
{
    DynamicLightFactory* factory = DynamicLightFactory::Get();
    if (!factory)
        return false;
    factory->Update(seconds);
    return true;
}

EngineHandle* Engine3d::SetGlobalLight(InternedName name, int32_t)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return nullptr;
    core->SetGlobalLight(name);
    // The light is read back after it is set, so the handle is that of the light now in force. The
    // second parameter has no influence.
    Light* light = core->GetGlobalLight();
    return light ? light->GetHandle() : nullptr;
}

InternedName Engine3d::GetGlobalLightName()
{
    RenderCore* core = RenderCore::Get();
    // Without a renderer the answer is the name "null".
    return core ? core->GetGlobalLightName() : InternedName("null");
}

bool Engine3d::GetGlobalLightFog(uint32_t& fogColor, float& yon, float& fogStart, float& fogEnd)
{
    RenderCore* core = RenderCore::Get();
    return core && core->GetGlobalLightFog(fogColor, yon, fogStart, fogEnd);
}

void Engine3d::GetLightSet(InternedName& name, float& red, float& green, float& blue)
{
    const LightSetColour& colour = CurrentLightSetColour();
    // The name comes live from the renderer while the colour is the kept one. A later
    // SetGlobalLight therefore changes the name reported here but not the colour.
    name = GetGlobalLightName();
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
}

void Engine3d::SetLightSet(InternedName name, float red, float green, float blue)
{
    LightSetColour& colour = CurrentLightSetColour();
    // Only the name reaches the renderer. The colour is kept for GetLightSet, even when no light
    // results from the name.
    SetGlobalLight(name);
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
}

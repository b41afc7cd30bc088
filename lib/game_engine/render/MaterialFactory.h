// The owner of all materials, as the renderer and the engine interface reach it.
#pragma once

#include "utils/InternedName.h"

class Material;

// The one material factory registers itself here while it lives; without one the renderer finds no
// materials and has no device cache to reset.
class MaterialFactory {
public:
    virtual ~MaterialFactory() = default;

    // The material of that name, made on first request; null when none can be had.
    virtual Material* GetMaterial(InternedName name) = 0;
    // Marks what the factory cached of the device state as unknown, so that the next binding sends it all.
    virtual void InvalidateDeviceCache() = 0;
    // Forgets the device objects the factory cached, before the device is reset or released.
    virtual void ResetDeviceCache() = 0;
    // The resource step of engine start-up: texture-animation frames are bound to their materials.
    virtual void PrepareResources() = 0;
    // After the render-detail class changed: every material chooses its variant and stage limit again.
    virtual void ReselectVariants() = 0;

    // The registered factory, or null.
    static MaterialFactory* Get();
    // Registers a factory (null removes it); returns the previous one.
    static MaterialFactory* Install(MaterialFactory* factory);
    // Builds the engine's factory through the memory manager and registers it; engine start-up calls it once.
    static MaterialFactory* Create();
};

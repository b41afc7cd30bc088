// The keeper of the named lights, as the renderer and the materials reach it.
#pragma once

#include "utils/InternedName.h"

class Light;

// The one light factory registers itself here while it lives; without one, lookups find nothing.
class LightFactory {
public:
    virtual ~LightFactory() = default;

    // The light of that name; with create, a light with the defaults is made when the name is new. Null
    // when the name is unknown and create is off.
    virtual Light* GetLight(InternedName name, bool create) = 0;

    // The registered factory, or null.
    static LightFactory* Get();
    // Registers a factory (null removes it); returns the previous one.
    static LightFactory* Install(LightFactory* factory);
    // Builds the engine's factory through the memory manager and registers it; engine start-up calls it once.
    static LightFactory* Create();
};

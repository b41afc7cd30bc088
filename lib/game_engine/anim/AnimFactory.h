// The owner of the texture animations that material stages name.
#pragma once

#include "utils/InternedName.h"

class Anim;

// The one animation factory registers itself here while it lives; without one, stages that name an
// animation get none and bind no texture.
class AnimFactory {
public:
    virtual ~AnimFactory() = default;

    // The animation of that name, read from its list on first request; null when unknown.
    virtual Anim* GetAnim(InternedName name) = 0;
    // Engine start-up's resource step: every frame gets the material it is drawn with.
    virtual void CreateMaterials() = 0;

    // The registered factory, or null.
    static AnimFactory* Get();
    // Registers a factory (null removes it); returns the previous one.
    static AnimFactory* Install(AnimFactory* factory);
};

// The effect packages: named sets of effects bound to a mesh sequence.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once when the engine's resources start; it holds no packages until packages are loaded.
class EffectPackageFactory : public EngineSingleton<EffectPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectpackagefactory;
};

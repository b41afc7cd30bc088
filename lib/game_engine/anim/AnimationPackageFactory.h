// The animation packages: named sets of animations a mesh sequence plays.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once when the engine's resources start; it holds no packages until packages are loaded.
class AnimationPackageFactory : public EngineSingleton<AnimationPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animationpackagefactory;
};

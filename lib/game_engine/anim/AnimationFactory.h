// The animations loaded by name.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; it holds no animations until animations are loaded.
class AnimationFactory : public EngineSingleton<AnimationFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AnimationFactory;
};

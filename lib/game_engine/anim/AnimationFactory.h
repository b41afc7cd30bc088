// The animations loaded by name.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

class Animation;

// Made once at engine start-up; it holds no animations until animations are loaded.
class AnimationFactory : public EngineSingleton<AnimationFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AnimationFactory;

    virtual ~AnimationFactory() = default;

    // The animation of that name, not yet loaded, or null when there is none.
    virtual Animation* GetAnimation(InternedName name)
    {
        (void)name;
        return nullptr;
    }
};

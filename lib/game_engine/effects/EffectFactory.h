// The effect definitions and the running effect instances.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; it holds no definitions and runs no effects until effects are loaded.
class EffectFactory : public EngineSingleton<EffectFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectfactory;

    // The effect instances alive, over all instance lists (the performance log's effect count).
    int GetLiveEffectCount() const { return 0; }
};

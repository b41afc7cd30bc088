// The record that lists a running effect instance in one of the effect system's reference pools.
#pragma once

#include "game_engine/core/MyMemKind.h"

class Effect;

// Lives in an ObjectPool, whose slot carries the record's links.
struct EffectReference {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectreference;

    Effect* instance = nullptr;
};

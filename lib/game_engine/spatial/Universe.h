// The world's spatial structures: terrain, objects and water, as the engine's queries reach them.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up, empty until a map gives it its structures.
class Universe : public EngineSingleton<Universe> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Universe;
};

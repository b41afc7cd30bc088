// The keeper of the dynamic lights placed in the world.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up, after the material factory; it holds no lights until lights are placed.
class DynamicLightFactory : public EngineSingleton<DynamicLightFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Dynamiclightfactory;
};

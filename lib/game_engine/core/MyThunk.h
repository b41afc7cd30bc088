// The table of thin engine calls handed to game code.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; its calls come with the game code that uses them.
class MyThunk : public EngineSingleton<MyThunk> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Mythunk;
};

// The engine's sine, cosine and radian tables over one turn of integer angles.
#pragma once

#include "game_engine/core/EngineAngle.h"

// Entry i stands for the angle i / 16384 turn. Filled once at engine start-up, before anything reads them,
// and read-only afterwards. The application keeps its own tables.
struct EngineSinTable {
    static constexpr int kSize = kEngineAnglesPerTurn;

    static float sine[kSize];
    static float cosine[kSize];
    static float radians[kSize];

    // Fills the three tables; filling them again gives the same values.
    static void Build();
};

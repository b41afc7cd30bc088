// The named groups of sounds that effects play.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; it holds no packages until packages are loaded.
class WavePackageFactory : public EngineSingleton<WavePackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Wavepackagefactory;
};

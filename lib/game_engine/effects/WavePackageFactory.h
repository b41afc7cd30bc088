// The named groups of sounds that effects play.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

class WavePackage;

// Made once at engine start-up; it holds no packages until packages are loaded.
class WavePackageFactory : public EngineSingleton<WavePackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Wavepackagefactory;

    virtual ~WavePackageFactory() = default;

    // The wave package of that name, or null when there is none.
    virtual WavePackage* GetWavePackage(InternedName name)
    {
        (void)name;
        return nullptr;
    }
};

// The mesh systems loaded by name.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once when the engine's resources start; it holds no mesh systems until they are loaded.
class MeshFactory : public EngineSingleton<MeshFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshfactory;
};

// The mesh systems loaded by name.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

class MeshSystem;

// Made once when the engine's resources start; it holds no mesh systems until they are loaded.
class MeshFactory : public EngineSingleton<MeshFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshfactory;

    virtual ~MeshFactory() = default;

    // The mesh system of that name, loading it when new (newlyLoaded then true); null when there is none.
    virtual MeshSystem* GetMeshSystem(InternedName name, bool& newlyLoaded)
    {
        (void)name;
        newlyLoaded = false;
        return nullptr;
    }
};

// The effect packages: named sets of effects bound to a mesh sequence.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class MeshSequence;
struct EffectSwapPackage;

// Made once when the engine's resources start; it holds no packages until packages are loaded.
class EffectPackageFactory : public EngineSingleton<EffectPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectpackagefactory;

    virtual ~EffectPackageFactory() = default;

    // The package lets go of a sequence being destroyed.
    virtual void DetachSequence(int32_t packageId, MeshSequence* sequence)
    {
        (void)packageId;
        (void)sequence;
    }

    // The swap package of the name for the mesh system, or null when there is none.
    virtual const EffectSwapPackage* GetSwapPackage(InternedName meshSystem, InternedName package)
    {
        (void)meshSystem;
        (void)package;
        return nullptr;
    }

    // The ids of the packages to update this frame: every drawn sequence appends those bound to it.
    std::vector<int32_t> updateList;
};

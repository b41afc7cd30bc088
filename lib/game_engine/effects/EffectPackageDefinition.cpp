// Effect-package definitions: the effect list and the swap packages.
#include "game_engine/effects/EffectPackageDefinition.h"

#include "game_engine/mesh/MeshSystem.h"

// Holds what an effect package's keyword lines spell out: an effect list in line order and a map
// of swap packages by name. currentSwapPackage points into that map, which works because std::map
// entries keep their address while others are inserted.
void EffectPackageDefinition::AddEffect(const char* key, const char* effector, const char* bone)
{
    effects.push_back({InternedName(key), InternedName(effector), InternedName(bone)});
}

bool EffectPackageDefinition::AddEffectLine(int argc, const char* const* argv)
{
    if (argc < 3 || !argv)
        return false;
    AddEffect(argv[1], argv[2], argc == 4 ? argv[3] : "nobone");
    return true;
}

EffectSwapPackage& EffectPackageDefinition::BeginSwapPackage(InternedName packageName)
{
    // A known name yields its existing entry, so the fresh value assigned next empties it in place
    // and earlier pointers to it stay valid.
    EffectSwapPackage& package = swapPackages[packageName];
    package = EffectSwapPackage{};
    currentSwapPackage = &package;
    return package;
}

const EffectSwapPackage* EffectPackageDefinition::FindSwapPackage(InternedName packageName) const
{
    const auto found = swapPackages.find(packageName);
    return found != swapPackages.end() ? &found->second : nullptr;
}

void EffectPackageDefinition::Clear()
{
    effects.clear();
    swapPackages.clear();
    currentSwapPackage = nullptr;
}

bool EffectPackageDefinition::UsesMaterialOf(const MeshSystem* system) const
{
    if (!system)
        return false;
    for (const auto& [swapName, package] : swapPackages)
        if (package.UsesMaterialOf(*system))
            return true;
    return false;
}

// Effect-package definitions: the effect list and the swap packages.
#include "game_engine/effects/EffectPackageDefinition.h"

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
    currentSwapPackage = &swapPackages[packageName];
    return *currentSwapPackage;
}

const EffectSwapPackage* EffectPackageDefinition::FindSwapPackage(InternedName packageName) const
{
    const auto found = swapPackages.find(packageName);
    return found != swapPackages.end() ? &found->second : nullptr;
}

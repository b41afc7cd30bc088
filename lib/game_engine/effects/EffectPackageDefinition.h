// An effect package as its keyword lines define it: the effects it binds to bones and its swap packages.
#pragma once

#include "game_engine/effects/EffectSwapEntry.h"
#include "utils/InternedName.h"

#include <map>
#include <vector>

// One "efp_effect" line: the key, the effector and the bone ("nobone" for none).
struct EffectPackageEffectEntry {
    InternedName key;
    InternedName effector;
    InternedName bone;
};

class EffectPackageDefinition {
public:
    explicit EffectPackageDefinition(InternedName packageName) : name(packageName) {}

    // Appends {key, effector, bone} to the effect list.
    void AddEffect(const char* key, const char* effector, const char* bone);
    // An "efp_effect" line (argv[0] the keyword): at least two arguments; the third is the bone when the line
    // has exactly three, otherwise the effect binds to "nobone". False for a line too short.
    bool AddEffectLine(int argc, const char* const* argv);
    // The swap package of the name, made when missing, becomes the one being defined.
    EffectSwapPackage& BeginSwapPackage(InternedName packageName);
    const EffectSwapPackage* FindSwapPackage(InternedName packageName) const;

    InternedName name;
    std::vector<EffectPackageEffectEntry> effects;
    EffectSwapPackage* currentSwapPackage = nullptr;
    std::map<InternedName, EffectSwapPackage> swapPackages;
};

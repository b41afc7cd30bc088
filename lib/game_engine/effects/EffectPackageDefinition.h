// An effect package as its keyword lines define it: the effects it binds to bones and its swap packages.
#pragma once

#include "game_engine/effects/EffectSwapEntry.h"
#include "utils/InternedName.h"

#include <map>
#include <string>
#include <vector>

class MeshSystem;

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
    // A new, empty swap package of the name (replacing one of that name) becomes the one being defined.
    EffectSwapPackage& BeginSwapPackage(InternedName packageName);
    const EffectSwapPackage* FindSwapPackage(InternedName packageName) const;
    // Forgets the effects and the swap packages, for a definition written again.
    void Clear();
    bool HasEffects() const { return !effects.empty(); }
    // True when an entry of any swap package names a material of the mesh system; false without one.
    bool UsesMaterialOf(const MeshSystem* system) const;

    InternedName name;
    std::vector<EffectPackageEffectEntry> effects;
    EffectSwapPackage* currentSwapPackage = nullptr;
    std::map<InternedName, EffectSwapPackage> swapPackages;
};

// One material of an effect package's swap package: swap it, swap its lighting or hide it.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class MeshSystem;

struct EffectSwapEntry {
    enum Flag : uint32_t {
        kSwapMaterial = 0x1,
        kSwapLighting = 0x2,
        kHide = 0x4,
        kOverlayName = 0x8, // the material name holds a '+'
    };

    // A new entry swaps nothing; a name with a '+' is marked.
    explicit EffectSwapEntry(InternedName materialName);

    // Stores the replacement and sets its flag; both kinds may be held at once.
    void SetMaterial(InternedName replacement);
    void SetLighting(InternedName replacement);
    void Hide() { flags |= kHide; }

    uint32_t flags = 0;
    InternedName material{"null"};
    InternedName materialReplacement{"null"};
    InternedName lightingReplacement{"null"};
};

// The entries of one swap package, one per material.
struct EffectSwapPackage {
    // The material's entry, made when missing.
    EffectSwapEntry& Entry(InternedName materialName);
    // The material's entry, or null.
    const EffectSwapEntry* FindEntry(InternedName materialName) const;
    // True when an entry names a material of the mesh system.
    bool UsesMaterialOf(const MeshSystem& system) const;
    // The entries in the order of their material names' text.
    std::vector<const EffectSwapEntry*> InNameOrder() const;

    std::vector<EffectSwapEntry> entries;
};

// Swap-package entries.
#include "game_engine/effects/EffectSwapEntry.h"

#include "game_engine/mesh/MeshSystem.h"

#include <algorithm>
#include <cstring>

EffectSwapEntry::EffectSwapEntry(InternedName materialName) : material(materialName)
{
    // Assigning rather than OR-ing is enough, because the member initialiser has just left flags
    // at 0. A name such as "a+b" ends with flags 0x8 and a plain "a" with 0.
    if (std::strchr(materialName.Text(), '+'))
        flags = kOverlayName;
}

void EffectSwapEntry::SetMaterial(InternedName replacement)
{
    materialReplacement = replacement;
    // The bit is added to those already set, so SetMaterial followed by SetLighting leaves 0x3.
    flags |= kSwapMaterial;
}

void EffectSwapEntry::SetLighting(InternedName replacement)
{
    lightingReplacement = replacement;
    flags |= kSwapLighting;
}

EffectSwapEntry& EffectSwapPackage::Entry(InternedName materialName)
{
    for (EffectSwapEntry& entry : entries)
        if (entry.material == materialName)
            return entry;
    // Adding may move the vector's storage, so references and pointers got earlier from Entry,
    // FindEntry or InNameOrder must not be kept across this.
    return entries.emplace_back(materialName);
}

const EffectSwapEntry* EffectSwapPackage::FindEntry(InternedName materialName) const
{
    for (const EffectSwapEntry& entry : entries)
        if (entry.material == materialName)
            return &entry;
    return nullptr;
}

bool EffectSwapPackage::UsesMaterialOf(const MeshSystem& system) const
{
    for (const EffectSwapEntry& entry : entries)
        if (system.UsesMaterial(entry.material.Text()))
            return true;
    return false;
}

std::vector<const EffectSwapEntry*> EffectSwapPackage::InNameOrder() const
{
    std::vector<const EffectSwapEntry*> ordered;
    for (const EffectSwapEntry& entry : entries)
        ordered.push_back(&entry);
    // Sorts pointers by strcmp's byte order and leaves the entries themselves in the order they
    // were added.
    std::sort(ordered.begin(), ordered.end(), [](const EffectSwapEntry* a, const EffectSwapEntry* b) {
        return std::strcmp(a->material.Text(), b->material.Text()) < 0;
    });
    return ordered;
}

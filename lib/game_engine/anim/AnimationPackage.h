// A named set of animation entries under their trigger keys.
#pragma once

#include "game_engine/anim/AnimationPackageEntry.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>

// Built by the package list; lives as long as the package factory.
class AnimationPackage {
public:
    explicit AnimationPackage(InternedName packageName) : name(packageName) {}

    // The entry under the key, or null.
    AnimationPackageEntry* FindEntry(InternedName key) const;
    // Stores the entry under its trigger key, replacing the entry there; returns it.
    AnimationPackageEntry* AddEntry(std::unique_ptr<AnimationPackageEntry> entry);
    // Copies the trigger keys in the table's order, at most maximum of them; returns how many.
    int32_t GetTriggerList(InternedName* keys, int32_t maximum) const;

    InternedName name;
    std::map<InternedName, std::unique_ptr<AnimationPackageEntry>> entries;
};

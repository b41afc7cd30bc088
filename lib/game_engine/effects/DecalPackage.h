// A named set of decal materials, chosen by surface type, and the surface types it never marks.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/effects/DecalMaterial.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

class DecalPackage {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::DecalPackage;

    explicit DecalPackage(InternedName packageName) : name(packageName) {}

    bool Excludes(int32_t surfaceType) const
    {
        for (int32_t type : excludedTypes)
            if (type == surfaceType)
                return true;
        return false;
    }
    // The first material that accepts the surface type, or null.
    DecalMaterial* FindMaterial(int32_t surfaceType) const
    {
        for (const auto& material : materials)
            if (material->Accepts(surfaceType))
                return material.get();
        return nullptr;
    }

    InternedName name;
    bool hitBehind = false; // stored for the lists that set it; placement does not consult it
    std::vector<int32_t> excludedTypes;
    DecalMaterial* current = nullptr; // the material open while the list compiles
    std::vector<std::unique_ptr<DecalMaterial>> materials;
};

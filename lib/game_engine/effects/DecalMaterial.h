// One way of marking a surface in a decal package: textures, size, colour, lifetime and the effect fired.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"
#include "utils/RangeValue.h"

#include <cstdint>
#include <vector>

class Effector;
class Material;

class DecalMaterial {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::DecalMaterial;

    enum Flags : uint32_t {
        kSizeGiven = 0x1,         // width and height ranges in place of the size range
        kFourCells = 0x2,         // the texture is a 2 x 2 atlas
        kSixteenCells = 0x4,      // the texture is a 4 x 4 atlas
        kRandomOrientation = 0x8, // each splat turns by a random angle
        kIncludeList = 0x10,      // only the included surface types take it
        kHasEffect = 0x20,        // fires its effect at every hit
        kFades = 0x40,            // fades with age over the fade time
        kNone = 0x80,             // places no mark
        kKeep = 0x100,            // kept while unseen
        kAnimated = 0x200,        // plays its animated texture from the placement on
        kFreeze = 0x400,          // stops on the last frame instead of going
        kNormalOnly = 0x800,      // faces the surface normal, not half-way to the shooter
        kInfinite = 0x1000,       // kept while unseen, as keep
    };

    DecalMaterial()
    {
        frameRate.Parse("30");
        size.Parse("1");
        width.Parse("1");
        height.Parse("1");
    }

    // True when a hit on the surface type may use this material.
    bool Accepts(int32_t surfaceType) const
    {
        if (!(flags & kIncludeList))
            return true;
        for (int32_t type : includedTypes)
            if (type == surfaceType)
                return true;
        return false;
    }

    uint32_t flags = 0;
    RangeValue frameRate;
    RangeValue size;
    RangeValue width;
    RangeValue height;
    std::vector<int32_t> includedTypes;
    std::vector<InternedName> textureNames;
    std::vector<Material*> textures; // resolved by decal_end, one per name
    float fadeTime = 0.0f;
    float rangeSquared = 1600.0f;
    float reciprocalRange = 0.025f;
    float spacingSquared = 0.04f;
    Effector* effect = nullptr;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha
};

// The engine's 53 texture types (a pixel format and one of a fixed set of sizes) and their tables.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

// Type ids by family, smallest size first: 4x4, 8x8, ... 512x512, then 1024x512 (square families end at
// 512x512). Id 0 is no type.
enum TextureTypeId : int32_t {
    TT_NONE = 0,
    TT_DXT1_4X4 = 1,   // to 9, DXT1_1024X512
    TT_DXT5_4X4 = 10,  // to 18, DXT5_1024X512
    TT_ARGB8_4X4 = 19, // to 27, ARGB8_1024X512
    TT_ARGB8_512X256 = 28,
    TT_ARGB4444_4X4 = 29, // to 36, ARGB4444_512X512
    TT_ARGB1555_4X4 = 37, // to 44, ARGB1555_512X512
    TT_DXT3_4X4 = 45,     // to 53, DXT3_1024X512
    TT_COUNT = 54,
};

// Size positions within a family: 4x4 is 0, each square size one more, 512x512 is 7 and 1024x512 is 8.
constexpr int32_t kTextureSize512 = 7;
constexpr int32_t kTextureSize1024x512 = 8;

// Downsample priorities of the texture base.
enum DownsamplePriority : uint8_t {
    DP_VERY_LOW = 1,
    DP_LOW = 2,
    DP_MEDIUM = 3,
    DP_HIGH = 4,
    DP_VERY_HIGH = 5,
    DP_NEVER_DOWNSAMPLE = 6,
};

// Width, height and mip levels of a type; 0 for any value outside 1 to 53.
int32_t TextureTypeWidth(int32_t type);
int32_t TextureTypeHeight(int32_t type);
int32_t TextureTypeLevels(int32_t type);
// Bytes charged for a texture of the type: the size's base bytes over the family's divisor (8 for DXT1, 4
// for DXT5 and DXT3, 1 for ARGB8); 0 for types 28 to 44 and for any value outside 1 to 53.
int32_t TextureTypeSize(int32_t type);
// The device format of the type's family; Unknown outside 1 to 53.
platform::Format TextureTypeFormat(int32_t type);
// "E3D_TT_DXT1_4X4" and so on; "E3D_TT_NONE" for any other value.
const char* TextureTypeName(int32_t type);
// The type whose name without "E3D_TT_" equals the text, letter case ignored; 0 when none does.
int32_t TextureTypeFromName(const char* text);
// "VERY_LOW" to "NEVER_DOWNSAMPLE"; "Unknown Priority" for any other value.
const char* DownsamplePriorityName(int32_t priority);

// The type of a family's format (DXT1, DXT5, DXT3 or A8R8G8B8) at a size position, 0 when there is none.
int32_t TextureTypeOf(platform::Format format, int32_t sizePosition);
// The size position of a type within its family (0 for 4x4), -1 for type 28 and for values outside 1 to 53.
int32_t TextureTypeSizePosition(int32_t type);

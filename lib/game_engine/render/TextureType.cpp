// The texture type tables, built once from the families and the per-size values.
#include "game_engine/render/TextureType.h"

#include <cstdio>
#include <strings.h>

namespace {

using platform::Format;

struct SizeRow {
    int32_t width, height, levels, baseBytes;
};

// The per-size values every family shares, by size position.
constexpr SizeRow kSizes[] = {
    {4, 4, 2, 87},         {8, 8, 3, 349},         {16, 16, 4, 1397},
    {32, 32, 5, 5588},     {64, 64, 6, 21972},     {128, 128, 7, 87508},
    {256, 256, 8, 349652}, {512, 512, 9, 1398228}, {1024, 512, 10, 2796332},
};

// A family's types have consecutive ids: position p, below sizeCount, is type firstType + p.
struct Family {
    const char* name;
    Format format;
    int32_t firstType;
    int32_t sizeCount;
    int32_t divisor; // 0: the family is charged nothing
};

// The order matters in one place: the table's constructor takes entry 2 as the ARGB8 family for
// the 512x256 type. A sizeCount of 8 ends a family at 512x512; 9 adds 1024x512.
constexpr Family kFamilies[] = {
    {"DXT1", Format::Dxt1, TT_DXT1_4X4, 9, 8},
    {"DXT5", Format::Dxt5, TT_DXT5_4X4, 9, 4},
    {"ARGB8", Format::A8R8G8B8, TT_ARGB8_4X4, 9, 1},
    {"ARGB4444", Format::A4R4G4B4, TT_ARGB4444_4X4, 8, 0},
    {"ARGB1555", Format::A1R5G5B5, TT_ARGB1555_4X4, 8, 0},
    {"DXT3", Format::Dxt3, TT_DXT3_4X4, 9, 4},
};

// The defaults are what row 0 keeps, and so the answer for an id out of range; rows 1 to 53 are
// overwritten.
struct TypeRow {
    char name[32] = "E3D_TT_NONE";
    Format format = Format::Unknown;
    int32_t width = 0, height = 0, levels = 0, size = 0;
    int32_t sizePosition = -1;
};

struct TypeTable {
    TypeRow rows[TT_COUNT];

    TypeTable()
    {
        for (const Family& family : kFamilies)
            for (int32_t position = 0; position < family.sizeCount; ++position) {
                const SizeRow& size = kSizes[position];
                // The division drops the remainder: DXT5 at position 2 is type 10 + 2 = 12, 16x16,
                // charged 1397 / 4 = 349 bytes.
                Fill(rows[family.firstType + position], family, size.width, size.height, size.levels,
                     family.divisor ? size.baseBytes / family.divisor : 0);
                rows[family.firstType + position].sizePosition = position;
            }
        // Type 28 belongs to no family's run of ids, so it is filled by hand; its sizePosition
        // stays -1.
        Fill(rows[TT_ARGB8_512X256], kFamilies[2], 512, 256, 9, 0);
    }

    static void Fill(TypeRow& row, const Family& family, int32_t width, int32_t height, int32_t levels,
                     int32_t size)
    {
        std::snprintf(row.name, sizeof(row.name), "E3D_TT_%s_%dX%d", family.name, width, height);
        row.format = family.format;
        row.width = width;
        row.height = height;
        row.levels = levels;
        row.size = size;
    }
};

// The table is built on the first call and only read afterwards, so a name handed out from it
// stays valid.
const TypeRow& Row(int32_t type)
{
    static const TypeTable table;
    return table.rows[type > 0 && type < TT_COUNT ? type : 0];
}

} // namespace

int32_t TextureTypeWidth(int32_t type)
{
    return Row(type).width;
}

int32_t TextureTypeHeight(int32_t type)
{
    return Row(type).height;
}

int32_t TextureTypeLevels(int32_t type)
{
    return Row(type).levels;
}

int32_t TextureTypeSize(int32_t type)
{
    return Row(type).size;
}

platform::Format TextureTypeFormat(int32_t type)
{
    return Row(type).format;
}

const char* TextureTypeName(int32_t type)
{
    return Row(type).name;
}

int32_t TextureTypeFromName(const char* text)
{
    if (!text)
        return 0;
    constexpr size_t kPrefix = sizeof("E3D_TT_") - 1;
    // Only the table's side drops the 7-character prefix: "dxt1_4x4" gives 1, while
    // "E3D_TT_DXT1_4X4" matches nothing and gives 0.
    for (int32_t type = 1; type < TT_COUNT; ++type)
        if (strcasecmp(text, Row(type).name + kPrefix) == 0)
            return type;
    return 0;
}

const char* DownsamplePriorityName(int32_t priority)
{
    static const char* const kNames[] = {"VERY_LOW", "LOW",       "MEDIUM",
                                         "HIGH",     "VERY_HIGH", "NEVER_DOWNSAMPLE"};
    // Priorities start at 1, the array at 0.
    return priority >= DP_VERY_LOW && priority <= DP_NEVER_DOWNSAMPLE ? kNames[priority - 1]
                                                                      : "Unknown Priority";
}

// The 16-bit families match too: A4R4G4B4 at position 7 gives 29 + 7 = 36, but at position 8, past
// its 8 sizes, 0. Type 28 is never returned.
int32_t TextureTypeOf(platform::Format format, int32_t sizePosition)
{
    for (const Family& family : kFamilies)
        if (family.format == format && sizePosition >= 0 && sizePosition < family.sizeCount)
            return family.firstType + sizePosition;
    return 0;
}

int32_t TextureTypeSizePosition(int32_t type)
{
    return Row(type).sizePosition;
}

// The holster table and the keyword dispatch of the client part of an armour type's definition.
#include "game_objects/definitions/ClientArmorProperties.h"

namespace {

// Fills the client's armour fields from definition text and answers holster lookups by row and
// column. The constructor lays a built-in table over three parallel arrays, and the getters read
// them through HolsterIndex, so one cell has the same index in all three. Keys outside the client
// keywords go on to ArmorProperties.
#define CLIENT_ARMOR_ROW(member, type, def, parser) KEYWORD_ROW(ClientArmorProperties, member, parser),

const std::vector<KeywordRow<ClientArmorProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientArmorProperties>> rows{
        CLIENT_ARMOR_PROPERTIES_KEYWORDS(CLIENT_ARMOR_ROW)};
    return rows;
}

struct HolsterEntry {
    int32_t row;
    int32_t column;
    InternedName bone;
    int32_t a;
    int32_t b;
};

// Cells not listed keep the constructor's defaults. The last entry names its bone "none", which is
// a stored value of its own and not the default that marks an unlisted cell.
const HolsterEntry kHolsterEntries[] = {
    {0, 0, InternedName("hp_hip_right"), 212, 213},
    {0, 4, InternedName("hp_hip_right"), 212, 213},
    {1, 0, InternedName("hp_hip_left"), 214, 215},
    {1, 4, InternedName("hp_hip_left"), 214, 215},
    {2, 1, InternedName("hp_shoulder_right"), 176, 177},
    {2, 2, InternedName("hp_shoulder_right"), 248, 249},
    {2, 3, InternedName("hp_shoulder_right"), 248, 249},
    {3, 1, InternedName("hp_shoulder_left"), 178, 179},
    {3, 2, InternedName("hp_shoulder_left"), 250, 251},
    {3, 3, InternedName("hp_shoulder_left"), 250, 251},
    {4, 4, InternedName("none"), 259, 257},
};

} // namespace

ClientArmorProperties::ClientArmorProperties()
{
    // The defaults must be written before the table is laid over them, or they would wipe its
    // entries.
    holster_bones.fill(NullName());
    holster_numbers_a.fill(-1);
    holster_numbers_b.fill(-1);
    for (const HolsterEntry& entry : kHolsterEntries) {
        // The index is used unchecked below, so each table entry must lie inside the grid; a -1
        // cast to size_t would address far past the arrays.
        const int32_t index = HolsterIndex(entry.row, entry.column);
        holster_bones[static_cast<size_t>(index)] = entry.bone;
        holster_numbers_a[static_cast<size_t>(index)] = entry.a;
        holster_numbers_b[static_cast<size_t>(index)] = entry.b;
    }
}

ClientArmorProperties::~ClientArmorProperties() = default;

void ClientArmorProperties::SetProperty(InternedName key, const char* text)
{
    // Client keywords are tried first, so one that shares its name with an armour keyword would
    // hide it.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        ArmorProperties::SetProperty(key, text);
}

int32_t ClientArmorProperties::HolsterIndex(int32_t row, int32_t column)
{
    // The column needs its own check because a range test on the final index would miss it: row 1
    // with column kHolsterColumns would yield the cell of row 2, column 0.
    if (row < 0 || row >= kHolsterRows || column < 0 || column >= kHolsterColumns)
        return -1;
    return row * kHolsterColumns + column;
}

InternedName ClientArmorProperties::GetHolsterBone(int32_t row, int32_t column) const
{
    const int32_t index = HolsterIndex(row, column);
    // Outside the grid the answer equals that of an unlisted cell, so callers can't tell the two
    // apart.
    return index < 0 ? NullName() : holster_bones[static_cast<size_t>(index)];
}

int32_t ClientArmorProperties::GetHolsterNumberA(int32_t row, int32_t column) const
{
    const int32_t index = HolsterIndex(row, column);
    return index < 0 ? -1 : holster_numbers_a[static_cast<size_t>(index)];
}

int32_t ClientArmorProperties::GetHolsterNumberB(int32_t row, int32_t column) const
{
    const int32_t index = HolsterIndex(row, column);
    return index < 0 ? -1 : holster_numbers_b[static_cast<size_t>(index)];
}

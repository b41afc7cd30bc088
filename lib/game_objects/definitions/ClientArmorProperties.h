// The client part of an armour type's definition: its mesh sequence, its sounds, its armour and helmet
// effects, footstep and landing sound levels, and the fixed table of holster hardpoints.
#pragma once

#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

#include <array>
#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_ARMOR_PROPERTIES_KEYWORDS(X)                                                                  \
    X(meshsequence, InternedName, "null", ParseName)                                                         \
    X(sound_ambient, SoundRecord, SoundRecord("", 0.2f, 15.0f), ParseSoundRecord)                            \
    X(sound_activate, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                           \
    X(sound_active_loop, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                        \
    X(sound_deactivate, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                         \
    X(sound_extra, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                              \
    X(sound_autorun_engage, SoundRecord, SoundRecord("", 0.5f, 30.0f), ParseSoundRecord)                     \
    X(sound_autorun_disengage, SoundRecord, SoundRecord("", 0.5f, 30.0f), ParseSoundRecord)                  \
    X(armor_effects, std::vector<InternedName>, , ParseNameList)                                             \
    X(helmet_effects, std::vector<InternedName>, , ParseNameList)                                            \
    X(footstep_walk_volume, float, 0.2f, ParseFloat)                                                         \
    X(footstep_walk_range, float, 25.0f, ParseFloat)                                                         \
    X(footstep_run_volume, float, 0.3f, ParseFloat)                                                          \
    X(footstep_run_range, float, 30.0f, ParseFloat)                                                          \
    X(land_volume, float, 0.4f, ParseFloat)                                                                  \
    X(land_range, float, 40.0f, ParseFloat)

class ClientArmorProperties : public ArmorProperties {
public:
    // The holster table is 6 rows by 6 columns.
    static constexpr int32_t kHolsterRows = 6;
    static constexpr int32_t kHolsterColumns = 6;

    // Every holster entry starts as "null" with no numbers; the hardpoints of the hips, shoulders and the
    // "none" entry are then filled in.
    ClientArmorProperties();
    ~ClientArmorProperties() override;

    // The keywords of the table; every other key goes to the armour definition.
    void SetProperty(InternedName key, const char* text) override;

    // An entry of the holster table: its bone ("null" outside the table) and its two numbers (-1 for none,
    // also outside the table).
    InternedName GetHolsterBone(int32_t row, int32_t column) const;
    int32_t GetHolsterNumberA(int32_t row, int32_t column) const;
    int32_t GetHolsterNumberB(int32_t row, int32_t column) const;

    CLIENT_ARMOR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // Entry (row, column) at 6 x row + column.
    std::array<InternedName, kHolsterRows * kHolsterColumns> holster_bones;
    std::array<int32_t, kHolsterRows * kHolsterColumns> holster_numbers_a;
    std::array<int32_t, kHolsterRows * kHolsterColumns> holster_numbers_b;

private:
    // The entry's position, or -1 outside the table.
    static int32_t HolsterIndex(int32_t row, int32_t column);
};

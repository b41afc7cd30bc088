// The global game rules of the "game_properties" resource: grief levels, multipliers and locks, the time
// base and steps of environmental damage, interaction, pickup and identification ranges, and the battle
// ranks that open implant slots.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define GAME_PROPERTIES_KEYWORDS(X)                                                                          \
    X(grief_level_1, int32_t, 20, ParseInt)                                                                  \
    X(grief_level_2, int32_t, 500, ParseInt)                                                                 \
    X(grief_level_3, int32_t, 1000, ParseInt)                                                                \
    X(grief_level_4, int32_t, 2000, ParseInt)                                                                \
    X(grief_multiplier_avatar, float, 1.0f, ParseFloat)                                                      \
    X(grief_multiplier_vehicle, float, 1.0f, ParseFloat)                                                     \
    X(grief_multiplier_equipment, float, 0.125f, ParseFloat)                                                 \
    X(grief_bonus_death_pedestrian, int32_t, 50, ParseInt)                                                   \
    X(grief_bonus_death_vehicle_occupant, int32_t, 100, ParseInt)                                            \
    X(grief_throttle_max, float, 0.1f, ParseFloat)                                                           \
    X(grief_lock_max_seconds, int32_t, 1800, ParseInt)                                                       \
    X(grief_decrement_rate_seconds, int32_t, 1728, ParseInt)                                                 \
    X(grief_max_points_per_second, float, 250.0f, ParseFloat)                                                \
    X(grief_accumulator_cycle_period_seconds, int32_t, 1800, ParseInt)                                       \
    X(environmental_damage_time_interval, int32_t, 1000, ParseInt) /* milliseconds */                        \
    X(enemy_identification_range, float, 20.0f, ParseFloat)                                                  \
    X(pickup_range, float, 2.0f, ParseFloat)                                                                 \
    X(player_interaction_range, float, 1.5f, ParseFloat)

class GameProperties : public ObjectProperties {
public:
    // The lava damage steps that "lava_damage<step>" may set.
    static constexpr int32_t kMaxLavaStep = 2;

    GameProperties() = default;
    ~GameProperties() override;

    // The numbered keys first ("lava_damage", "implant_slot_rank", "grief_accumulator_multiplier_",
    // "grief_accumulator_min_grief_points_" followed by a number; a number outside the key's range drops
    // the property), then the keywords of the table; every other key goes on to the raw values (the battle
    // and command rank thresholds and the certification costs and prerequisites are read from there).
    void SetProperty(InternedName key, const char* text) override;

    // The battle rank that opens the implant slot: 0 without ranks; the last rank for a slot at or beyond
    // the end of the list, or negative.
    int32_t GetImplantSlotRank(int32_t slot) const;

    GAME_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

    // By accumulator level; a text that is no number sets 1.0.
    std::vector<float> grief_accumulator_multipliers;
    // By accumulator level; a text that is no number sets 0.0.
    std::vector<float> grief_accumulator_min_grief_points;
    // By lava step 0 to 2.
    std::vector<int32_t> lava_damage{0};
    // By implant slot.
    std::vector<int32_t> implant_slot_ranks{0, 6, 12, 18};
};

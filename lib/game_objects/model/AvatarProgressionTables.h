// The program-wide tables of character progression: battle and command ranks by experience and the grief
// levels, with their one-time loading from the game properties.
#pragma once

#include <cstdint>

// Battle ranks run from 1 to 20, command ranks from 0 to 5.
constexpr uint32_t kMaxBattleRank = 20;
constexpr uint32_t kMaxCommandRank = 5;
// Grief thresholds counted by GetGriefLevel.
constexpr int32_t kGriefLevelCount = 4;

// Reads the thresholds once per run from the game properties' raw "battle_rank_01" .. "battle_rank_20" and
// "command_rank_0" .. "command_rank_5" (unsigned numbers), then lets no threshold fall below the one before
// it. A run without game properties keeps the built-in tables; the load is not retried.
void LoadRankThresholds();
// The rank of the last threshold that the experience reaches (the first rank when none does).
uint32_t GetBattleRankFromExperience(uint32_t experience);
uint32_t GetCommandRankFromExperience(uint32_t experience);
// The threshold of the highest rank up to the given one (the first threshold below the first rank).
uint32_t GetBattleRankThreshold(uint32_t rank);
uint32_t GetCommandRankThreshold(uint32_t rank);

// The grief thresholds, read once per run from grief_level_1 .. grief_level_4 on first use.
const float* GetGriefThresholds();
// How many thresholds, counted from the first, the points reach.
int32_t GetGriefLevel(float points);

// Puts the rank and grief tables back to their built-in values and lets them load again; for tests.
void ResetProgressionTables();

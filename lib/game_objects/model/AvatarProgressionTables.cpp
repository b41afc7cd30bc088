// The rank and grief tables and their one-time loading from the game properties.
#include "game_objects/model/AvatarProgressionTables.h"

#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/GameObjectManager.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// Converts experience to ranks and ranks back to experience, and supplies the grief thresholds and
// level. One function-local Tables object holds the working copies. Each rank query first calls
// LoadRankThresholds, whose first call lays the game properties' thresholds over the built-in
// ones; the grief thresholds have their own pending flag and load on the first grief query. A flag
// is cleared before the properties are looked up, so a query made too early settles on the
// built-in values until ResetProgressionTables.
struct RankEntry {
    uint32_t rank;
    uint32_t experience;
};

constexpr std::array<RankEntry, kMaxBattleRank> kBattleRanks{{
    {1, 0},       {2, 1000},    {3, 3000},    {4, 7500},    {5, 15000},   {6, 30000},    {7, 45000},
    {8, 67500},   {9, 101250},  {10, 126563}, {11, 158203}, {12, 197754}, {13, 247192},  {14, 308990},
    {15, 386238}, {16, 482798}, {17, 603497}, {18, 754371}, {19, 942964}, {20, 1178705},
}};
// One entry more than kMaxCommandRank, because command ranks start at 0 and battle ranks at 1.
constexpr std::array<RankEntry, kMaxCommandRank + 1> kCommandRanks{{
    {0, 0},
    {1, 50000},
    {2, 100000},
    {3, 175000},
    {4, 300000},
    {5, 500000},
}};
constexpr std::array<float, kGriefLevelCount> kGriefLevels{20.0f, 500.0f, 1000.0f, 2000.0f};

struct Tables {
    std::array<RankEntry, kMaxBattleRank> battle = kBattleRanks;
    std::array<RankEntry, kMaxCommandRank + 1> command = kCommandRanks;
    std::array<float, kGriefLevelCount> grief = kGriefLevels;
    bool ranksPending = true;
    bool griefPending = true;
};

Tables& State()
{
    static Tables tables;
    return tables;
}

const GameProperties* FetchGameProperties()
{
    GameObjectManager* manager = GameObjectManager::Instance();
    return manager != nullptr ? manager->GetGameProperties() : nullptr;
}

template <size_t N>
void LoadThresholds(std::array<RankEntry, N>& table, const GameProperties& game, const char* keyFormat)
{
    for (RankEntry& entry : table) {
        char key[32];
        // Rank 3 gives battle_rank_03 or command_rank_3, depending on the caller's format.
        std::snprintf(key, sizeof key, keyFormat, static_cast<unsigned>(entry.rank));
        std::string text;
        uint32_t experience = 0;
        // An entry whose property is missing or doesn't parse keeps its built-in threshold.
        if (game.GetValueString(InternedName(key), text) && ParseUnsigned(text.c_str(), experience))
            entry.experience = experience;
    }
    // Thresholds never decrease along the table.
    uint32_t highest = 0;
    // RankOf stops at the first threshold above the experience, so a dip would hide lower ones
    // behind it. Loaded values 0, 1000, 500, 7500 become 0, 1000, 1000, 7500.
    for (RankEntry& entry : table) {
        if (highest < entry.experience)
            highest = entry.experience;
        else
            entry.experience = highest;
    }
}

// 5000 experience in the built-in battle table passes 0, 1000 and 3000, stops at 7500 and gives
// rank 3. Of equal thresholds the last rank wins.
template <size_t N> uint32_t RankOf(const std::array<RankEntry, N>& table, uint32_t experience)
{
    uint32_t rank = table[0].rank;
    for (const RankEntry& entry : table) {
        if (entry.experience > experience)
            break;
        rank = entry.rank;
    }
    return rank;
}

// A rank past the table's end gets the last threshold: battle rank 31 gives 1178705 with the
// built-in table.
template <size_t N> uint32_t ThresholdOf(const std::array<RankEntry, N>& table, uint32_t rank)
{
    uint32_t experience = table[0].experience;
    for (const RankEntry& entry : table) {
        if (entry.rank > rank)
            break;
        experience = entry.experience;
    }
    return experience;
}

} // namespace

void LoadRankThresholds()
{
    Tables& tables = State();
    if (!tables.ranksPending)
        return;
    tables.ranksPending = false;
    const GameProperties* game = FetchGameProperties();
    if (game == nullptr)
        return;
    LoadThresholds(tables.battle, *game, "battle_rank_%02u");
    LoadThresholds(tables.command, *game, "command_rank_%u");
}

uint32_t GetBattleRankFromExperience(uint32_t experience)
{
    LoadRankThresholds();
    return RankOf(State().battle, experience);
}

uint32_t GetCommandRankFromExperience(uint32_t experience)
{
    LoadRankThresholds();
    return RankOf(State().command, experience);
}

uint32_t GetBattleRankThreshold(uint32_t rank)
{
    LoadRankThresholds();
    return ThresholdOf(State().battle, rank);
}

uint32_t GetCommandRankThreshold(uint32_t rank)
{
    LoadRankThresholds();
    return ThresholdOf(State().command, rank);
}

const float* GetGriefThresholds()
{
    Tables& tables = State();
    if (tables.griefPending) {
        tables.griefPending = false;
        if (const GameProperties* game = FetchGameProperties()) {
            tables.grief = {static_cast<float>(game->grief_level_1), static_cast<float>(game->grief_level_2),
                            static_cast<float>(game->grief_level_3), static_cast<float>(game->grief_level_4)};
        }
    }
    return tables.grief.data();
}

int32_t GetGriefLevel(float points)
{
    const float* thresholds = GetGriefThresholds();
    int32_t level = 0;
    // The bound is tested first, so that the index stays inside the table: 600 points pass 20 and
    // 500, stop at 1000 and give level 2.
    while (level < kGriefLevelCount && points >= thresholds[level])
        ++level;
    return level;
}

void ResetProgressionTables()
{
    State() = Tables{};
}

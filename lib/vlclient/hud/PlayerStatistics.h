// The player's combat and capture counters as the server reports them (type 127): a baseline table that
// "set" writes and a current table that increments and decrements change, each counter per statistic, kind
// and empire. Every change is shown at once by the HUD's statistics pane.
#pragma once

#include <array>
#include <cstdint>

class AvatarStatisticsMessage;
class HUDStatisticsPane;

class PlayerStatistics {
public:
    static constexpr int32_t kStatisticCount = 31;
    static constexpr int32_t kKindCount = 2;
    static constexpr int32_t kEmpireCount = 3;
    // The two tables: set by action 0, and raised and lowered by actions 1 and 2.
    enum Table : int32_t { kBaseline = 0, kCurrent = 1 };
    using Counts = std::array<uint32_t, kEmpireCount>;

    // The process-wide store; the first call clears it and has the HUD's statistics pane read it.
    static PlayerStatistics& Instance();

    PlayerStatistics() = default;
    virtual ~PlayerStatistics() = default;

    // Clears both tables and has the pane read every counter again.
    void Reset();
    // One update from the server: action 0 sets the baseline, 1 adds to the current counters (wrapping), 2
    // takes from them (never below 0); any other action is ignored. Indexes outside the tables store nothing
    // and the pane is told zeros.
    virtual void Apply(AvatarStatisticsMessage& message);
    // The pane this store reports to in place of the HUD's (null: the HUD's).
    void SetPane(HUDStatisticsPane* pane) { mPane = pane; }
    // A counter; 0 for any index outside the tables.
    uint32_t GetCount(Table table, int32_t statistic, int32_t kind, int32_t empire) const;

    static bool IsValid(int32_t statistic, int32_t kind)
    {
        return statistic >= 0 && statistic < kStatisticCount && kind >= 0 && kind < kKindCount;
    }

private:
    using Block = std::array<std::array<Counts, kKindCount>, kStatisticCount>;
    // The given pane, else the HUD's statistics pane, or null.
    HUDStatisticsPane* Pane() const;

    std::array<Block, 2> mTables{};
    HUDStatisticsPane* mPane = nullptr;
};

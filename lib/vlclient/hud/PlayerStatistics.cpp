// The player's statistics counters and how server updates change them.
#include "vlclient/hud/PlayerStatistics.h"

#include "messages/CharacterStatusMessages.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDStatisticsPane.h"
#include "vlclient/shell/VorlaneUI.h"

// Keeps two tables of unsigned counters and passes their changes on to a statistics pane. Apply
// checks the action, updates one statistic and kind for every empire, then hands the resulting row
// to the pane; Reset empties both tables and lets the pane read the store itself. Both look the
// pane up through Pane() at each call, so a pane that appears later is found without registering.
// Reset also runs inside the initialiser of the single instance, so the pane is given the store as
// an argument.
PlayerStatistics& PlayerStatistics::Instance()
{
    static PlayerStatistics* instance = [] {
        static PlayerStatistics made;
        made.Reset();
        return &made;
    }();
    return *instance;
}

HUDStatisticsPane* PlayerStatistics::Pane() const
{
    if (mPane != nullptr)
        return mPane;
    VorlaneUI* ui = VorlaneUI::Get();
    HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
    return hud != nullptr ? dynamic_cast<HUDStatisticsPane*>(hud->GetStatisticsPane()) : nullptr;
}

void PlayerStatistics::Reset()
{
    mTables = {};
    if (HUDStatisticsPane* pane = Pane())
        pane->RefreshCounts(*this);
}

uint32_t PlayerStatistics::GetCount(Table table, int32_t statistic, int32_t kind, int32_t empire) const
{
    // An enum variable can hold other integers, so the table is range-checked along with the
    // indexes.
    if ((table != kBaseline && table != kCurrent) || !IsValid(statistic, kind) || empire < 0 ||
        empire >= kEmpireCount)
        return 0;
    return mTables[table][statistic][kind][empire];
}

void PlayerStatistics::Apply(AvatarStatisticsMessage& message)
{
    const int32_t action = message.GetAction();
    if (action != AvatarStatisticsMessage::kSet && action != AvatarStatisticsMessage::kIncrement &&
        action != AvatarStatisticsMessage::kDecrement)
        return;
    const int32_t statistic = message.GetStatistic();
    const int32_t kind = message.GetCounter();
    const bool valid = IsValid(statistic, kind);
    Counts reported{};
    for (int32_t empire = 0; empire < kEmpireCount && valid; ++empire) {
        const uint32_t value = static_cast<uint32_t>(message.GetValues()[empire]);
        if (action == AvatarStatisticsMessage::kSet) {
            mTables[kBaseline][statistic][kind][empire] = value;
            reported[empire] = value;
            continue;
        }
        uint32_t& counter = mTables[kCurrent][statistic][kind][empire];
        if (action == AvatarStatisticsMessage::kIncrement)
            counter += value;
        else
            counter = counter < value ? 0u : counter - value;
        reported[empire] = counter;
    }
    HUDStatisticsPane* pane = Pane();
    if (pane == nullptr)
        return;
    if (action == AvatarStatisticsMessage::kSet)
        pane->SetOldCounts(statistic, kind, reported);
    else
        pane->SetNewCounts(statistic, kind, reported);
}

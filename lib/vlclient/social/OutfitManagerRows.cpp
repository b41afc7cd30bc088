// The outfit manager's rows: the members, the founding members, the eight rank titles and the listing of
// all outfits, each row written only where its text changes and found through an id index beside its
// source; and what the outfit and creation panes are told when the rows are redrawn.
#include "vlclient/social/OutfitManager.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/Timer.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/OutfitRankRules.h"

#include <string>

namespace {

constexpr const char16_t* kWhite = u"#FFFFFF";
constexpr const char16_t* kOwn = u"#FFFF80";
constexpr const char16_t* kGrey = u"#808080";
// The largest int32_t value; pending invitees get it as their LastOnValue, while online members
// get 0.
constexpr int32_t kPendingSortKey = 2147483647;

UIString Decimal(int64_t value)
{
    const std::string text = std::to_string(value);
    return UIString(text.begin(), text.end());
}

UIString Flag(bool value)
{
    return value ? u"true" : u"false";
}

// Writes the property only when its text changes, so unchanged rows notify nothing.
void SetRowProperty(UIData& row, std::string_view name, const UIString& text)
{
    // A property that cannot be read counts as changed, so a new row receives its text even when
    // that text is empty.
    UIString shown;
    if (!row.GetProperty(name, shown) || shown != text)
        row.SetProperty(name, text);
}

// Gives 0 for a null row or a property that cannot be read as an integer, so rows without an id
// are indexed under 0.
int32_t ReadId(const UIData* row, const char* property)
{
    int value = 0;
    return row != nullptr && row->GetPropertyInteger(property, value) ? value : 0;
}

int64_t CalendarNow()
{
    return Timer::Instance()->GetCalendarTime();
}

// Turns a source's sorting off for a change and back on once afterwards, which re-sorts once.
class SortPause {
public:
    // A null source is recorded as UISortNone, so neither constructor nor destructor touches the
    // pointer. The object must live until the last row change is done.
    explicit SortPause(UIDataSource* source)
        : mSource(source), mOrder(source != nullptr ? source->GetSortOrder() : UISortNone)
    {
        if (mOrder != UISortNone)
            mSource->SetSort(UISortNone, mSource->GetSortKind(), mSource->GetSortProperty());
    }
    ~SortPause()
    {
        if (mOrder != UISortNone)
            mSource->SetSort(mOrder, mSource->GetSortKind(), mSource->GetSortProperty());
    }
    SortPause(const SortPause&) = delete;
    SortPause& operator=(const SortPause&) = delete;

private:
    UIDataSource* mSource;
    int32_t mOrder;
};

} // namespace

int32_t GetRowDatabaseId(const UIData* row)
{
    return ReadId(row, "DatabaseID");
}

// Row indexes.

void OutfitManager::SyncIndex(UIDataSource* source, RowIndex& index, const char* idProperty)
{
    // The index counts as current while it has as many entries as the source has rows. Code that
    // exchanges rows without changing the count must therefore clear the index itself.
    if (source == nullptr) {
        index.clear();
        return;
    }
    if (index.size() == static_cast<size_t>(source->GetChildCount()))
        return;
    index.clear();
    for (UIData* row : source->GetItems())
        index.emplace(ReadId(row, idProperty), row);
}

void OutfitManager::RemoveRow(UIDataSource* source, RowIndex& index, UIData* row, const char* idProperty)
{
    const auto found = index.find(ReadId(row, idProperty));
    // The entry goes only if it names this very row: when a duplicate row is removed, the id must
    // still lead to the row that stays.
    if (found != index.end() && found->second == row)
        index.erase(found);
    source->RemoveChild(row);
}

// Texts.

void OutfitManager::GetTitleText(int32_t rank, UIString& out, bool defaultsOnly)
{
    // A title set by the outfit replaces what out held; an empty one falls through to the
    // localized default. That default is appended, so callers pass an empty string.
    if (m_outfit != nullptr && !defaultsOnly) {
        out = m_outfit->GetTitle(rank);
        if (!out.empty())
            return;
    }
    // The keys count against the ranks: rank 0 reads @OutfitTitle8 and rank 7 reads @OutfitTitle1.
    if (rank >= 0 && rank < Outfit::kRankCount)
        out += m_host->Localize("@OutfitTitle" + std::to_string(8 - rank));
    else
        out += m_host->Localize("@OutfitTitleUnknown");
}

void OutfitManager::GetMemberStatusText(bool accepted, bool online, uint32_t secondsOffline, UIString& out)
{
    // Pending is tested before online, so an invitee who is online still reads as invited.
    if (!accepted) {
        out += m_host->Localize("@OutfitInvited");
        return;
    }
    if (online) {
        out += m_host->Localize("@OutfitOnline");
        return;
    }
    // Integer division counts full spans of kSecondsPerDay, not calendar dates: 1.9 spans give 1
    // and the yesterday text, 2.0 give 2 and the day count.
    const uint32_t days = secondsOffline / kSecondsPerDay;
    if (days >= 2)
        out = FormatTypedText(m_host->Localize("@OutfitOfflineDays"), {days}, kMessageTextUnits);
    else if (days == 1)
        out += m_host->Localize("@OutfitOfflineYesterday");
    else
        out += m_host->Localize("@OutfitOfflineToday");
}

// Member rows.

void OutfitManager::UpdateMemberRow(UIData* row, PlayerOutfitMember* member)
{
    // The two pointers choose the action: a member without a row gets a new one, both together
    // rewrite the row, and a row without a member is removed. Both are null when RefreshMemberRow
    // removes a member who has no row.
    if (m_memberSource == nullptr || (row == nullptr && member == nullptr))
        return;
    if (member == nullptr || (!member->HasAccepted() && member->GetInviter() != GetPlayerCharacterId())) {
        // A pending invitee is shown only to the player who invited him.
        if (row != nullptr)
            RemoveRow(m_memberSource, m_memberRows, row, "DatabaseID");
        return;
    }
    // Taken once and kept while it is not 0, so the sort keys count back from one moment. A fresh
    // time on each refresh would change the LastOnValue of offline members and notify rows where
    // nothing happened.
    if (m_lastOnReference == 0)
        m_lastOnReference = static_cast<uint32_t>(CalendarNow() + kLastOnOffsetSeconds);
    const bool isPlayer = member->GetId() == GetPlayerCharacterId();
    UIString title;
    GetTitleText(member->GetRank(), title, false);
    const uint32_t secondsOffline = member->IsOnline() ? 0 : member->GetSecondsOffline();
    UIString status;
    GetMemberStatusText(member->HasAccepted(), member->IsOnline(), secondsOffline, status);
    // Offline members get the seconds from their last-online time to the reference: 1000000 less
    // 996400 gives 3600, larger the longer the absence. Subtracting in 64 bits makes a time after
    // the reference negative instead of wrapping round.
    int64_t sortKey = 0;
    if (!member->HasAccepted())
        sortKey = kPendingSortKey;
    else if (!member->IsOnline())
        sortKey = int64_t(m_lastOnReference) - int64_t(member->GetLastOnline());
    const char16_t* colour = !member->HasAccepted() ? kGrey : isPlayer ? kOwn : kWhite;

    const bool made = row == nullptr;
    if (made)
        row = new UIData;
    SetRowProperty(*row, "DatabaseID", Decimal(member->GetId()));
    SetRowProperty(*row, "Internationalize", member->GetName());
    SetRowProperty(*row, "Title", title);
    // Runs against the rank, 1 for rank 7 and 8 for rank 0. The rows of RefreshTitleList store the
    // plain rank under the same property name, so the two must not be compared directly.
    SetRowProperty(*row, "TitleID", Decimal(8 - member->GetRank()));
    // Points are held at a hundred times the shown value and the remainder is dropped: 1250 shows
    // as 12. The pane header and the listing divide the same way.
    SetRowProperty(*row, "Points", Decimal(member->GetPoints() / 100));
    SetRowProperty(*row, "LastOn", status);
    SetRowProperty(*row, "LastOnValue", Decimal(sortKey));
    SetRowProperty(*row, "Color", colour);
    // A new row joins the source with its properties already set, and the index in the same step,
    // which keeps the two counts equal for SyncIndex.
    if (made) {
        m_memberSource->AddChild(row);
        m_memberRows.emplace(member->GetId(), row);
    }
}

void OutfitManager::RefreshMemberRow(PlayerOutfitMember* member, bool remove)
{
    if (member == nullptr || !HoldsJoinedOutfit() || m_memberSource == nullptr)
        return;
    SortPause pause(m_memberSource);
    SyncIndex(m_memberSource, m_memberRows, "DatabaseID");
    const auto found = m_memberRows.find(member->GetId());
    UIData* row = found != m_memberRows.end() ? found->second : nullptr;
    UpdateMemberRow(row, remove ? nullptr : member);
}

void OutfitManager::RefreshMemberList(bool clear)
{
    if (HoldsJoinedOutfit() && m_memberSource != nullptr) {
        // The pause ends with this block, so sorting is back on before FeedOutfitPane runs.
        SortPause pause(m_memberSource);
        if (clear)
            m_memberSource->Clear();
        // The members by id (the first in slot order), each unseen until a row names it.
        std::unordered_map<int32_t, PlayerOutfitMember*> members;
        members.reserve(static_cast<size_t>(m_outfit->GetMemberCount()));
        for (int32_t slot = 0; slot < m_outfit->GetSlotCount(); ++slot) {
            auto* member = static_cast<PlayerOutfitMember*>(m_outfit->GetMember(slot));
            if (member == nullptr)
                continue;
            member->SetSeen(false);
            members.emplace(member->GetId(), member);
        }
        // The walk works on a copy: rows of members no longer listed leave the source on the way.
        const std::vector<UIData*> rows = m_memberSource->GetItems();
        // Emptied here and refilled by the walk with the rows that are matched, so removing a
        // surplus row leaves the entry of the kept one alone.
        m_memberRows.clear();
        for (UIData* row : rows) {
            const int32_t id = GetRowDatabaseId(row);
            const auto found = members.find(id);
            PlayerOutfitMember* member = found != members.end() ? found->second : nullptr;
            // A second row of one member is one too many.
            if (member != nullptr && member->IsSeen())
                member = nullptr;
            // Filed before the update, because UpdateMemberRow may still drop the row of another
            // player's invitee, and RemoveRow then finds and erases this entry.
            if (member != nullptr) {
                member->SetSeen(true);
                m_memberRows.emplace(id, row);
            }
            UpdateMemberRow(row, member);
        }
        // Members still unseen had no row. UpdateMemberRow adds one, except for invitees of other
        // players, who stay hidden.
        for (int32_t slot = 0; slot < m_outfit->GetSlotCount(); ++slot) {
            auto* member = static_cast<PlayerOutfitMember*>(m_outfit->GetMember(slot));
            if (member != nullptr && !member->IsSeen())
                UpdateMemberRow(nullptr, member);
        }
    } else if (m_memberSource != nullptr) {
        m_memberSource->Clear();
        m_memberRows.clear();
    }
    FeedOutfitPane();
}

void OutfitManager::FeedOutfitPane()
{
    HUD* hud = m_host->GetHud();
    HUDOutfitPane* pane = hud != nullptr ? hud->GetOutfitPane() : nullptr;
    if (pane == nullptr)
        return;
    if (!HoldsJoinedOutfit()) {
        pane->ClearHeader();
        return;
    }
    pane->SetOutfitName(m_outfit->GetName());
    pane->SetOutfitPoints(m_outfit->GetPoints() / 100);
    pane->SetMessageOfTheDay(m_outfit->GetMessageOfTheDay());
    pane->SetFormationDate(m_outfit->GetFormationDate());
}

// Creation rows.

void OutfitManager::UpdateCreationRow(UIData* row, PlayerOutfitMember* member)
{
    // Takes the same pointer pairs as UpdateMemberRow, but a row without a member is rewritten as
    // declined instead of removed. Since both null returns here, a new row always has a member,
    // which lets the end of the method use it unchecked.
    if (m_creationSource == nullptr || (row == nullptr && member == nullptr))
        return;
    const bool made = row == nullptr;
    if (made) {
        row = new UIData;
        // Numbered by position when made: the first row gets 1, the third 3. Rewriting a row
        // leaves its number alone.
        row->SetProperty("MemberID", Decimal(m_creationSource->GetChildCount() + 1));
    }
    if (member != nullptr) {
        // In either branch exactly one of HasAccepted, HasDeclined and HasNotReplied ends up true.
        const bool accepted = member->HasAccepted();
        SetRowProperty(*row, "DatabaseID", Decimal(member->GetId()));
        SetRowProperty(*row, "Internationalize", member->GetName());
        SetRowProperty(*row, "Color", accepted ? kWhite : kGrey);
        SetRowProperty(*row, "HasAccepted", Flag(accepted));
        SetRowProperty(*row, "HasDeclined", Flag(false));
        SetRowProperty(*row, "HasNotReplied", Flag(!accepted));
    } else {
        // A founding member who went stays listed as having declined.
        SetRowProperty(*row, "Color", kWhite);
        // The id and name are left in place, so if the same character is invited again, this row
        // is found by id and turned back to pending or accepted.
        SetRowProperty(*row, "HasAccepted", Flag(false));
        SetRowProperty(*row, "HasDeclined", Flag(true));
        SetRowProperty(*row, "HasNotReplied", Flag(false));
    }
    if (made) {
        m_creationSource->AddChild(row);
        m_creationRows.emplace(member->GetId(), row);
    }
}

void OutfitManager::RefreshCreationRow(PlayerOutfitMember* member, bool remove)
{
    // A removal has to be reported while the member is still linked to its outfit; once unlinked,
    // the call does nothing and the row keeps its last state.
    if (member == nullptr || member->GetOutfit() == nullptr || m_creationSource == nullptr)
        return;
    SyncIndex(m_creationSource, m_creationRows, "DatabaseID");
    const auto found = m_creationRows.find(member->GetId());
    UIData* row = found != m_creationRows.end() ? found->second : nullptr;
    UpdateCreationRow(row, remove ? nullptr : member);
}

void OutfitManager::RefreshCreationList(bool clear)
{
    if (m_creationSource != nullptr) {
        if (clear) {
            m_creationSource->Clear();
            m_creationRows.clear();
        }
        if (m_outfit != nullptr) {
            std::unordered_map<int32_t, PlayerOutfitMember*> members;
            for (int32_t slot = 0; slot < m_outfit->GetSlotCount(); ++slot) {
                auto* member = static_cast<PlayerOutfitMember*>(m_outfit->GetMember(slot));
                if (member == nullptr)
                    continue;
                member->SetSeen(false);
                members.emplace(member->GetId(), member);
            }
            m_creationRows.clear();
            // No copy is needed here, since UpdateCreationRow neither adds nor removes children
            // when it is given an existing row.
            for (UIData* row : m_creationSource->GetItems()) {
                const int32_t id = GetRowDatabaseId(row);
                m_creationRows.emplace(id, row);
                const auto found = members.find(id);
                PlayerOutfitMember* member = found != members.end() ? found->second : nullptr;
                if (member != nullptr && member->IsSeen())
                    member = nullptr;
                if (member != nullptr)
                    member->SetSeen(true);
                UpdateCreationRow(row, member);
            }
            for (int32_t slot = 0; slot < m_outfit->GetSlotCount(); ++slot) {
                auto* member = static_cast<PlayerOutfitMember*>(m_outfit->GetMember(slot));
                if (member != nullptr && !member->IsSeen())
                    UpdateCreationRow(nullptr, member);
            }
        }
    }
    FeedCreationPane();
}

void OutfitManager::FeedCreationPane()
{
    HUD* hud = m_host->GetHud();
    auto* pane = hud != nullptr ? hud->GetOutfitCreationPane() : nullptr;
    if (pane == nullptr)
        return;
    // No outfit reports a result of false, a created one true, and one still forming shows the
    // time it has left.
    if (m_outfit == nullptr) {
        pane->ShowResult(false);
        return;
    }
    pane->SetOutfitName(m_outfit->GetName());
    if (m_outfit->IsCreated())
        pane->ShowResult(true);
    else
        pane->ShowRemainingTime(m_outfit->GetCreationRemaining());
}

// Title rows.

void OutfitManager::RefreshTitleList()
{
    if (m_titleSource == nullptr)
        return;
    // Once built, the rows are only rewritten. Index 0 holds rank 7 and index 7 rank 0. The rank
    // number put in Internationalize is a placeholder that the loop below replaces with the title.
    if (m_titleSource->GetChildCount() < Outfit::kRankCount) {
        m_titleSource->Clear();
        for (int32_t index = 0; index < Outfit::kRankCount; ++index) {
            const int32_t rank = Outfit::kRankCount - 1 - index;
            auto* row = new UIData;
            row->SetProperty("Index", Decimal(index));
            row->SetProperty("TitleID", Decimal(rank));
            row->SetProperty("Internationalize", Decimal(rank));
            row->SetProperty("Color", kGrey);
            row->SetProperty("Enabled", Flag(false));
            m_titleSource->AddChild(row);
        }
    }
    HUD* hud = m_host->GetHud();
    HUDOutfitPane* pane = hud != nullptr ? hud->GetOutfitPane() : nullptr;
    const OutfitMember* selected = pane != nullptr ? pane->GetSelectedMember() : nullptr;
    for (UIData* row : m_titleSource->GetItems()) {
        int rank = -1;
        if (!row->GetPropertyInteger("TitleID", rank) || rank < 0 || rank >= Outfit::kRankCount)
            continue;
        // A title is enabled only when the player belongs to the outfit, the member selected in
        // the pane has accepted, and the rank rules let the player give that member this rank.
        // Without a pane or selection every title is disabled, so the list needs a refresh when
        // the selection changes.
        const bool allowed = m_outfit != nullptr && m_outfit->IsPlayerMember() && selected != nullptr &&
                             selected->HasAccepted() &&
                             CanSetRank(m_outfit->GetPlayerMemberId(), m_outfit->GetPlayerRank(),
                                        selected->GetId(), selected->GetRank(), rank);
        UIString title;
        GetTitleText(rank, title, false);
        SetRowProperty(*row, "Internationalize", title);
        SetRowProperty(*row, "Color", allowed ? kWhite : kGrey);
        SetRowProperty(*row, "Enabled", Flag(allowed));
    }
}

// Listing rows.

void OutfitManager::WriteListingRow(UIData& row, ListingRow& shown, const OutfitListingEntry& entry)
{
    const bool own = m_outfit != nullptr && m_outfit->GetId() == entry.id && m_outfit->IsPlayerMember();
    // Compares with the texts remembered in the ListingRow instead of asking the row. The bit in
    // present tells a known empty text from an unknown one; column 5 uses the value 32, so six
    // columns fit in eight bits. Temporaries from Decimal live until the call ends, and their text
    // is copied before that.
    const auto write = [&row, &shown](size_t at, const char* name, std::u16string_view text) {
        const auto bit = static_cast<uint8_t>(1u << at);
        if ((shown.present & bit) != 0 && shown.shown[at] == text)
            return;
        shown.shown[at] = text;
        shown.present |= bit;
        row.SetProperty(name, shown.shown[at]);
    };
    write(0, "OutfitID", Decimal(entry.id));
    write(1, "OutfitName", entry.name);
    write(2, "OutfitLeader", entry.leaderName);
    write(3, "Points", Decimal(entry.points / 100));
    write(4, "MemberCount", Decimal(entry.memberCount));
    write(5, "Color", own ? kOwn : kWhite);
    // Kept on both sides so RefreshListing can check that a record still belongs to its row.
    shown.id = entry.id;
    row.id = entry.id;
}

void OutfitManager::UpdateListingRow(UIData* row, OutfitListingEntry* entry)
{
    if (m_listingSource == nullptr || (row == nullptr && entry == nullptr))
        return;
    if (entry == nullptr) {
        m_listingRows.erase(row);
        m_listingSource->RemoveChild(row);
        return;
    }
    if (row != nullptr) {
        WriteListingRow(*row, m_listingRows[row], *entry);
        return;
    }
    // Writing through m_listingRows[row] creates the record, so records and children both grow by
    // one and the count check in RefreshListing holds.
    row = new UIData;
    WriteListingRow(*row, m_listingRows[row], *entry);
    m_listingSource->AddChild(row);
}

void OutfitManager::RefreshListing(bool clear)
{
    if (m_listingSource == nullptr)
        return;
    SortPause pause(m_listingSource);
    if (clear) {
        m_listingSource->Clear();
        m_listingRows.clear();
    }
    // What was written is known only while the source holds exactly the rows the manager made.
    if (m_listingRows.size() != static_cast<size_t>(m_listingSource->GetChildCount()))
        m_listingRows.clear();
    for (OutfitListingEntry* entry : m_listingEntries) {
        if (entry != nullptr)
            entry->seen = false;
    }
    // A copy, because UpdateListingRow may remove rows from the source during the walk.
    const std::vector<UIData*> rows = m_listingSource->GetItems();
    for (UIData* row : rows) {
        // Records are keyed by row address, which a different row can come to occupy, so the ids
        // must agree as well.
        auto known = m_listingRows.find(row);
        if (known == m_listingRows.end() || known->second.id != row->id) {
            // A row the manager does not know: its texts are read once.
            ListingRow& shown = m_listingRows[row];
            shown.id = ReadId(row, "OutfitID");
            // The order must match the column numbers in WriteListingRow, or remembered texts
            // would be compared with the wrong property.
            static constexpr const char* kNames[] = {"OutfitID", "OutfitName",  "OutfitLeader",
                                                     "Points",   "MemberCount", "Color"};
            shown.present = 0;
            for (size_t at = 0; at < shown.shown.size(); ++at) {
                if (row->GetProperty(kNames[at], shown.shown[at]))
                    shown.present |= static_cast<uint8_t>(1u << at);
            }
            row->id = shown.id;
            known = m_listingRows.find(row);
        }
        const auto found = m_listingById.find(known->second.id);
        OutfitListingEntry* entry = found != m_listingById.end() ? found->second : nullptr;
        // An entry already matched makes this a surplus row, which UpdateListingRow removes
        // because it gets no entry.
        if (entry != nullptr && entry->seen)
            entry = nullptr;
        if (entry != nullptr)
            entry->seen = true;
        UpdateListingRow(row, entry);
    }
    // Entries that no row claimed get a new one, added while sorting is still paused.
    for (OutfitListingEntry* entry : m_listingEntries) {
        if (entry != nullptr && !entry->seen)
            UpdateListingRow(nullptr, entry);
    }
}

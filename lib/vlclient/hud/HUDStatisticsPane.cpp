// The statistics pane: its two lists, their rows and counters, the empire columns and the tabs.
#include "vlclient/hud/HUDStatisticsPane.h"

#include "game_objects/definitions/StatisticCatalog.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The UI controller's game, else the game controller singleton.
VorlaneGame* CurrentGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game : VorlaneGame::Get();
}

// Both places that observe an avatar pass this same set, and NotifyObjectChanged has a case for
// each entry.
constexpr int32_t kAvatarEvents[] = {kEventEmpireChanged, kEventObjectDeleted};
// Indexed by empire number, so the order must match that of the counters: 0 TR, 1 NC, 2 VS.
constexpr const char* kLogoStyles[3] = {"/Icons.HUD.Mini_logo_TR", "/Icons.HUD.Mini_logo_NC",
                                        "/Icons.HUD.Mini_logo_VS"};

// A row of a list: the statistic's catalogue name and the kind (0 hack counters, 1 kill counters).
struct RowSpec {
    // Used twice: to look up the statistic's index and as the tail of the title's localization
    // key, so a change here affects both.
    const char* name;
    int32_t kind;
};

// The fixed blocks appear in the order written here. The sorted ones are ordered by title when the
// list is filled, so their order in the table matters only between equal titles.
constexpr RowSpec kKillFixed[] = {{"infiltration_suit", 1},
                                  {"empire_issue", 1},
                                  {"agile_armor", 1},
                                  {"reinforced_armor", 1},
                                  {"mechanized_assault_suit", 1}};
constexpr RowSpec kKillSorted[] = {{"ams", 1},
                                   {"ant", 1},
                                   {"apc", 1},
                                   {"dropship", 1},
                                   {"lightgunship", 1},
                                   {"lightning", 1},
                                   {"rirarodo", 1},
                                   {"mediumtransport", 1},
                                   {"mosquito", 1},
                                   {"prowler", 1},
                                   {"quadassault", 1},
                                   {"quadstealth", 1},
                                   {"threemanheavybuggy", 1},
                                   {"two_man_assault_buggy", 1},
                                   {"twomanheavybuggy", 1},
                                   {"twomanhoverbuggy", 1},
                                   {"vanguard", 1}};
// The facility list mixes both kinds, which is why the kind belongs to each row and not to the
// list.
constexpr RowSpec kFacilityFixed[] = {
    {"capture_facility", 0}, {"capture_facility_assist", 0}, {"capture_tower", 0}};
constexpr RowSpec kFacilitySorted[] = {
    {"door", 0}, {"generator", 1}, {"manned_turret", 1}, {"respawn_tube", 1}, {"terminals", 1}};

// Indexed by display column, not by empire: column 0 is the player's own empire. SetCounts appends
// "old" or "new" to get the property names that AddBlock creates.
constexpr const char* kCountProperties[] = {"empire0", "empire1", "empire2"};

// Copies each byte into one code unit without decoding, which suits the ASCII keys and digits
// passed in here.
UIString Narrowed(const std::string& text)
{
    return UIString(text.begin(), text.end());
}

UIString Title(HUD* hud, const RowSpec& row)
{
    // The row {"door", 0} gives "@Stat_Hack_door". Without a HUD to localize it, the key itself
    // becomes the title.
    const std::string key = std::string(row.kind == 0 ? "@Stat_Hack_" : "@Stat_Kill_") + row.name;
    return hud != nullptr ? hud->Localize(key) : Narrowed(key);
}

// Adds a block of rows, sorted by title (16-bit code units, a prefix first) when asked.
template <size_t N> void AddBlock(HUD* hud, UIDataSource& rows, const RowSpec (&block)[N], bool sorted)
{
    struct Made {
        int32_t id;
        UIString title;
    };
    std::vector<Made> made;
    for (const RowSpec& row : block) {
        // A negative index means the catalogue has no such statistic; the row is left out, since
        // no usable id could be made for it.
        const int32_t statistic = GetStatisticIndex(InternedName(row.name));
        // Statistic 4 of kind 1 gets the id 1 * 256 + 4 + 1 = 261, the same id SetCounts later
        // searches for.
        if (statistic >= 0)
            made.push_back({HUDStatisticsPane::RowId(statistic, row.kind), Title(hud, row)});
    }
    // The titles are compared after localization, so the order follows the displayed language and
    // not the catalogue names.
    if (sorted)
        std::stable_sort(made.begin(), made.end(),
                         [](const Made& a, const Made& b) { return a.title < b.title; });
    for (const Made& row : made) {
        auto* data = new UIData;
        data->id = row.id;
        data->SetProperty("Internationalize", row.title);
        // Every counter starts as a readable 0, so a row shows numbers before any count arrives
        // and WriteCount can skip counts that are still 0.
        for (const char* name : {"totalold", "totalnew", "empire0old", "empire1old", "empire2old",
                                 "empire0new", "empire1new", "empire2new"})
            data->SetProperty(name, u"0");
        rows.AddChild(data);
    }
}

// Writes the counter unless the property already shows it.
void WriteCount(UIData& row, const std::string& name, uint32_t value)
{
    // The result of the read is tested as well as the value; otherwise a property that cannot be
    // read would pass for one already showing 0.
    unsigned shown = 0;
    if (row.GetPropertyUnsigned(name, shown) && shown == value)
        return;
    row.SetProperty(name, Narrowed(std::to_string(value)));
}

// The empire of the player's avatar, -1 without one.
int32_t PlayerEmpire()
{
    VorlaneGame* game = CurrentGame();
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    // A player object that is not an avatar counts as no empire, which hides the lists.
    return player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? player->mEmpire : -1;
}

} // namespace

HUDStatisticsPane::~HUDStatisticsPane()
{
    // The observations deliver events to this object, so they are withdrawn before it goes away,
    // whether or not the pane is still shown.
    mWatch.StopObservingAll();
    mWatch.StopObservingAvatar();
    // Detach has already cleared mStatsPage in the normal case; this covers a pane destroyed while
    // attached, whose widgets still hold callbacks to it.
    if (mStatsPage != nullptr)
        ForgetWidgets();
}

HUD* HUDStatisticsPane::Owner()
{
    return mOwner != nullptr ? mOwner : GetHUD();
}

bool HUDStatisticsPane::Attach(UIPage* page)
{
    // A null page binds nothing and skips the base class, yet still reports success.
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mStatsPage = page;
    // The results are cast without a check, so the type id passed in must name the same class as
    // the cast around the call.
    auto find = [page](const std::string& path, int type) { return page->GetObjectFromPath(path, type); };
    mCloseButton = static_cast<UIButton*>(find("CloseButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mKillTab = static_cast<UICheckbox*>(find("KillTab", UITypeCheckbox));
    mFacilityTab = static_cast<UICheckbox*>(find("FacilityTab", UITypeCheckbox));
    for (UIWidget* widget : {static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mKillTab), static_cast<UIWidget*>(mFacilityTab)})
        if (widget != nullptr)
            widget->AddCallback(this);
    for (int i = 0; i < 3; ++i)
        mEmpireLogoStyles[i] = static_cast<UIImageStyle*>(find(kLogoStyles[i], UITypeImageStyle));
    mKillStatsPage = static_cast<UIPage*>(find("KillStats", UITypePage));
    mKillStatsListbox = static_cast<UIListbox*>(find("KillStats.KillStatsListbox", UITypeListbox));
    mKillRows = mKillStatsListbox != nullptr ? mKillStatsListbox->GetDataSource() : nullptr;
    mFacilityStatsPage = static_cast<UIPage*>(find("FacilityStats", UITypePage));
    mFacilityStatsListbox =
        static_cast<UIListbox*>(find("FacilityStats.FacilityStatsListbox", UITypeListbox));
    mFacilityRows = mFacilityStatsListbox != nullptr ? mFacilityStatsListbox->GetDataSource() : nullptr;
    for (int i = 0; i < 3; ++i) {
        // Both list pages use the names Empire0Logo to Empire2Logo, so each search starts from its
        // own page and not from the pane.
        const std::string logo = "Empire" + std::to_string(i) + "Logo";
        mKillEmpireLogos[i] =
            mKillStatsPage != nullptr
                ? static_cast<UIImage*>(mKillStatsPage->GetObjectFromPath(logo, UITypeImage))
                : nullptr;
        mFacilityEmpireLogos[i] =
            mFacilityStatsPage != nullptr
                ? static_cast<UIImage*>(mFacilityStatsPage->GetObjectFromPath(logo, UITypeImage))
                : nullptr;
    }
    // The rows must exist before SetEmpire runs, because its refresh finds them by id and skips
    // those that are missing.
    FillKillList();
    FillFacilityList();
    // Forced because mEmpire may already hold this value, from its initial -1 or an earlier
    // attachment, while the newly bound logos and lists have not been set up for it.
    SetEmpire(PlayerEmpire(), true);
    SelectTab(0);
    mShowsCursor = true;
    LoadLayout();
    return true;
}

void HUDStatisticsPane::Detach()
{
    // The layout is saved while the widgets are still bound.
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

// Shared by Detach and the destructor. The callbacks are removed first, while the pointers are
// still known. With the row sources cleared, counts that arrive later find no rows and are dropped
// by SetCounts.
void HUDStatisticsPane::ForgetWidgets()
{
    for (UIWidget* widget : {static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mKillTab), static_cast<UIWidget*>(mFacilityTab)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    mStatsPage = nullptr;
    mCloseButton = mHelpButton = nullptr;
    mEmpireLogoStyles = {};
    mKillTab = mFacilityTab = nullptr;
    mKillStatsPage = mFacilityStatsPage = nullptr;
    mKillStatsListbox = mFacilityStatsListbox = nullptr;
    mKillRows = mFacilityRows = nullptr;
    mKillEmpireLogos = {};
    mFacilityEmpireLogos = {};
}

void HUDStatisticsPane::FillKillList()
{
    if (mKillRows == nullptr)
        return;
    mKillRows->Clear();
    AddBlock(Owner(), *mKillRows, kKillFixed, false);
    // A blank row separates the two blocks. No counter can land on it, because the smallest id
    // RowId gives for a valid pair is 0 * 256 + 0 + 1 = 1.
    mKillRows->AddChild(new UIData);
    AddBlock(Owner(), *mKillRows, kKillSorted, true);
}

void HUDStatisticsPane::FillFacilityList()
{
    if (mFacilityRows == nullptr)
        return;
    mFacilityRows->Clear();
    AddBlock(Owner(), *mFacilityRows, kFacilityFixed, false);
    mFacilityRows->AddChild(new UIData);
    AddBlock(Owner(), *mFacilityRows, kFacilitySorted, true);
}

void HUDStatisticsPane::SetOldCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts)
{
    SetCounts(statistic, kind, counts, "old");
}

void HUDStatisticsPane::SetNewCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts)
{
    SetCounts(statistic, kind, counts, "new");
}

void HUDStatisticsPane::SetCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts,
                                  const char* suffix)
{
    // Rows exist only for valid pairs; an id made of others must not alias one.
    if (!PlayerStatistics::IsValid(statistic, kind))
        return;
    const int32_t id = RowId(statistic, kind);
    // The caller does not say which list holds the statistic, so both are searched; a valid pair
    // without a row in either is ignored.
    for (UIDataSource* rows : {mKillRows, mFacilityRows}) {
        UIData* row = rows != nullptr ? rows->FindDataById(id) : nullptr;
        if (row == nullptr)
            continue;
        uint32_t total = 0;
        for (int32_t empire = 0; empire < 3; ++empire) {
            // Rotates the empires so that the player's own comes first. For a player of empire 1,
            // empire 1 goes to column 0, empire 2 to column 1 and empire 0 to (0 - 1 + 3) % 3 = 2.
            // Adding 3 keeps the remainder from going negative.
            const int32_t column = (empire - mEmpire + 3) % 3;
            WriteCount(*row, std::string(kCountProperties[column]) + suffix, counts[empire]);
            // Only enemy empires count toward the total: counts of 4, 9 and 2 for a player of
            // empire 1 give 6. With mEmpire at -1 all three are added, but the lists are hidden
            // then and are refreshed once an empire is known.
            if (empire != mEmpire)
                total += counts[empire];
        }
        WriteCount(*row, std::string("total") + suffix, total);
    }
}

void HUDStatisticsPane::RefreshCounts()
{
    RefreshCounts(PlayerStatistics::Instance());
}

void HUDStatisticsPane::RefreshCounts(const PlayerStatistics& store)
{
    // Walks every pair in the store, not only those with rows; SetCounts drops the rest. Both
    // tables are read for each pair, so the old and new columns are refreshed together.
    for (int32_t kind = 0; kind < PlayerStatistics::kKindCount; ++kind)
        for (int32_t statistic = 0; statistic < PlayerStatistics::kStatisticCount; ++statistic) {
            PlayerStatistics::Counts old{}, current{};
            for (int32_t empire = 0; empire < 3; ++empire) {
                old[empire] = store.GetCount(PlayerStatistics::kBaseline, statistic, kind, empire);
                current[empire] = store.GetCount(PlayerStatistics::kCurrent, statistic, kind, empire);
            }
            SetOldCounts(statistic, kind, old);
            SetNewCounts(statistic, kind, current);
        }
}

void HUDStatisticsPane::SetEmpire(int32_t empire, bool force)
{
    // Compares the argument before it is narrowed: an empire of 3 is stored as -1, so a second
    // call with 3 gets past this test and merely hides everything again.
    if (!force && empire == mEmpire)
        return;
    // Only the three empires have columns; anything else shows none.
    mEmpire = empire >= 0 && empire <= 2 ? empire : -1;
    if (mEmpire == -1) {
        for (const auto* logos : {&mKillEmpireLogos, &mFacilityEmpireLogos})
            for (UIImage* logo : *logos)
                if (logo != nullptr)
                    logo->SetVisible(false);
        for (UIListbox* list : {mKillStatsListbox, mFacilityStatsListbox})
            if (list != nullptr)
                list->SetVisible(false);
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        // The same rotation as in SetCounts. The two must stay in step, or a logo would stand
        // above another empire's numbers.
        const int32_t column = (i - mEmpire + 3) % 3;
        for (const auto* logos : {&mKillEmpireLogos, &mFacilityEmpireLogos})
            if (UIImage* logo = (*logos)[column]) {
                logo->SetStyle(mEmpireLogoStyles[i]);
                logo->SetVisible(true);
            }
    }
    for (UIListbox* list : {mKillStatsListbox, mFacilityStatsListbox})
        if (list != nullptr)
            list->SetVisible(true);
    // A new empire moves each counter to another column and changes which ones make up the totals,
    // so all rows are written again.
    RefreshCounts();
}

void HUDStatisticsPane::SelectTab(int32_t index)
{
    const std::array<UICheckbox*, 2> tabs{mKillTab, mFacilityTab};
    const std::array<UIPage*, 2> pages{mKillStatsPage, mFacilityStatsPage};
    for (int32_t i = 0; i < 2; ++i) {
        if (tabs[i] != nullptr) {
            // The selected tab takes no input, so a click cannot uncheck it and leave no tab
            // chosen; only the other tab can be pressed.
            tabs[i]->SetGetsInput(i != index);
            tabs[i]->SetChecked(i == index);
        }
        if (pages[i] != nullptr)
            pages[i]->SetVisible(i == index);
    }
}

void HUDStatisticsPane::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // The null test matters after a detach, when mStatsPage is null and would match a null widget.
    if (widget == nullptr || widget != mStatsPage)
        return;
    mWatch.StartObservingAll();
    VorlaneGame* game = CurrentGame();
    mWatch.ObserveAvatar(game != nullptr ? game->GetPlayerObject() : nullptr, kAvatarEvents);
    // The empire may have changed while the pane was hidden and not observing. Unforced, this does
    // nothing if it is still the same.
    SetEmpire(PlayerEmpire(), false);
}

void HUDStatisticsPane::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget == nullptr || widget != mStatsPage)
        return;
    mWatch.StopObservingAll();
    mWatch.StopObservingAvatar();
}

void HUDStatisticsPane::OnButtonPressed(UIWidget* widget)
{
    // A button missing from the page leaves its pointer null, and a null widget would otherwise
    // match it.
    if (widget == nullptr)
        return;
    if (widget == mCloseButton) {
        if (HUD* hud = Owner())
            hud->HideStatisticsPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDStatisticsPane", false);
    }
}

void HUDStatisticsPane::OnCheckboxChecked(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mKillTab)
        SelectTab(0);
    else if (widget == mFacilityTab)
        SelectTab(1);
}

void HUDStatisticsPane::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        mWatch.ObserveAvatar(event.object, kAvatarEvents);
        break;
    case kEventEmpireChanged:
        // The empire is read again from the player's object, not taken from the event, so a player
        // object that is not an avatar gives -1 here too.
        SetEmpire(PlayerEmpire(), false);
        break;
    case kEventObjectDeleted:
        // Only the deletion of the avatar being watched ends the watch; a late event about an
        // earlier one leaves the current watch alone.
        if (event.object == mWatch.GetAvatar())
            mWatch.StopObservingAvatar();
        break;
    default:
        break;
    }
}

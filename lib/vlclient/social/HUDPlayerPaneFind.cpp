// The player pane's find page: the looking-for-squad switch, the search criteria dialog, the search and its
// timer, the result rows, tells and the player information dialog.
#include "vlclient/social/HUDPlayerPane.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Avatar.h"
#include "messages/PlayerSearchMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIListbox.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOKDialog.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/SquadManager.h"

#include <algorithm>
#include <string>

namespace {

// Turns ticked certification rows into a search for squad mates and lists the players that answer.
// Criteria rows carry certification ids, ReadCriteria folds the ticked ones into a 32-bit mask,
// and SendSearch sends that mask, then the request, then starts a timer that holds the search
// button down. Answers arrive in OnSearchResults, are split into squad leaders and solo players,
// sorted and rebuilt as rows. Tells and the information dialog find their player again through the
// text of the selected row. In mCriteria zero stands for any certification, so BuildCriteriaRows
// and BuildPlayerInfoRows both treat zero as a choice and not as missing data.
const UIString kTrue = u"true";
const UIString kFalse = u"false";
constexpr const char* kCategoryTitles[4] = {"@Cert_Title_Weapons", "@Cert_Title_Armor",
                                            "@Cert_Title_Vehicles", "@Cert_Title_Equipment"};

// The heading state is stored as two opposite properties, and selection code tests IsNotHeading,
// so both must be written together. The row is returned so that the caller can add IsChecked where
// it applies.
UIData* AddRow(UIDataSource& source, const UIString& text, bool heading, int32_t id)
{
    auto* row = new UIData;
    row->id = id;
    row->SetProperty("Internationalize", text);
    row->SetProperty("IsHeading", heading ? kTrue : kFalse);
    row->SetProperty("IsNotHeading", heading ? kFalse : kTrue);
    source.AddChild(row);
    return row;
}

// A null row or a missing property gives false whatever value is asked for, so a false answer does
// not prove that the property holds the opposite value.
bool PropertyIs(const UIData* row, const char* name, const UIString& value)
{
    UIString text;
    return row != nullptr && row->GetProperty(name, text) && text == value;
}

// The lowest byte comes first: certification id 9 sets bit 9, mask 0x00000200, which becomes the
// bytes 0x00, 0x02, 0x00, 0x00.
SearchCriteria ToBytes(uint32_t mask)
{
    return {static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask >> 16),
            static_cast<uint8_t>(mask >> 24)};
}

bool HasBit(uint32_t mask, int32_t id)
{
    // The range test comes before the shift, because shifting a 32-bit value by a negative count
    // or by 32 or more is undefined.
    return id >= 0 && id < 32 && (mask & (1u << id)) != 0;
}

} // namespace

bool HUDPlayerPane::IsInSquad()
{
    SquadManager* squads = GetSquadManager();
    return squads != nullptr && squads->IsInSquad();
}

bool HUDPlayerPane::IsLeader()
{
    SquadManager* squads = GetSquadManager();
    return squads != nullptr && squads->IsLeader(squads->GetPlayerCharacterId());
}

// ---- looking for a squad
// -----------------------------------------------------------------------------------

bool HUDPlayerPane::StartLookingForSquad(Avatar* avatar)
{
    if (avatar == nullptr)
        return false;
    // A search that is already on counts as success, without sending the criteria again or
    // reopening the dialog.
    if (avatar->mSquadSearchActive != 0)
        return true;
    // Solo players and squad leaders may look for a squad; an ordinary member is refused with a
    // dialog, and the avatar's flag stays as it was.
    if (IsInSquad() && !IsLeader()) {
        if (HUD* hud = GetHUD()) {
            if (HUDOKDialog* dialog = hud->CreateOKDialog(false)) {
                dialog->SetTextKey("@LFSErrorAlreadyInSquad");
                dialog->SetVisible(true);
            }
        }
        return false;
    }
    avatar->SetSquadSearchActive(1);
    if (mAnyCertification) {
        uint32_t mask = 0;
        // The mask comes from the rows as they stand before BuildCriteriaRows refills them below.
        // With any certification on, the ticks are ignored and each certification row counts.
        if (ReadCriteria(mask))
            if (VlComm* comm = GetComm())
                comm->SendAvatarSearchCriteria(avatar->GetGuid(), ToBytes(mask));
    }
    SetLookingPair(true);
    // Leadership decides which rows are offered, so they are rebuilt before the dialog appears.
    BuildCriteriaRows();
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowDialogByName("AvatarSearchCriteria");
    return true;
}

bool HUDPlayerPane::StopLookingForSquad(Avatar* avatar)
{
    // The switch goes back to off even without an avatar, so the page does not keep showing a
    // search.
    if (avatar != nullptr)
        avatar->SetSquadSearchActive(0);
    SetLookingPair(false);
    return true;
}

// ---- the criteria
// ------------------------------------------------------------------------------------------

UIString HUDPlayerPane::CertificationText(int32_t id)
{
    // The text key depends on the empire; without an avatar, -1 is passed in its place.
    const int32_t empire = mAvatar != nullptr ? mAvatar->mEmpire : -1;
    return Localize(GetCertificationTextKey(GetCertificationName(id), empire).c_str());
}

bool HUDPlayerPane::CompareCriteriaRows(const CriteriaRow& a, const CriteriaRow& b)
{
    if (a.category != b.category)
        return a.category < b.category;
    return a.text < b.text;
}

// Sorting first brings the rows of a category together, so one comparison with the previous row
// finds where a heading belongs. Categories 2, 0, 2 sort to 0, 2, 2 and give heading, row,
// heading, row, row. Rows outside categories 0 to 3 are kept but get no heading.
std::vector<HUDPlayerPane::CriteriaRow> HUDPlayerPane::WithHeadings(std::vector<CriteriaRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), CompareCriteriaRows);
    std::vector<CriteriaRow> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t category = rows[i].category;
        // The range test also guards the index into the four titles. Heading ids start at
        // kHeadingRowBase, which keeps them out of the mask in ReadCriteria.
        if (category >= 0 && category <= 3 && (i == 0 || rows[i - 1].category != category))
            out.push_back({category, kHeadingRowBase + category, true, Localize(kCategoryTitles[category])});
        out.push_back(rows[i]);
    }
    return out;
}

void HUDPlayerPane::BuildCriteriaRows()
{
    if (mAvatar == nullptr || mCriteriaSource == nullptr)
        return;
    mCriteriaSource->Clear();
    const bool leader = IsLeader();
    std::vector<InternedName> candidates;
    // A leader picks from the whole catalogue, since the search is for others' skills; anyone else
    // is offered just the certifications their own avatar holds.
    if (leader) {
        GetAllCertificationNames(candidates);
    } else {
        const CertificationSet* own = mAvatar->GetCertifications();
        // The source is already cleared here, so an avatar without a certification set leaves the
        // list empty, without even the any-certification row.
        if (own == nullptr)
            return;
        candidates = own->GetNames();
    }
    std::vector<CriteriaRow> rows;
    for (InternedName name : candidates) {
        const int32_t id = GetCertificationId(name);
        if (id == kUnknownCertificationId)
            continue;
        rows.push_back({GetCertificationCategory(name), id, false, CertificationText(id)});
    }
    UIData* any = AddRow(*mCriteriaSource,
                         Localize(leader ? "@PlayerAvatarSearchAnyCertificationsLeader"
                                         : "@PlayerAvatarSearchAnyCertificationsSolo"),
                         false, kAnyCertificationRow);
    // Ticks are restored from mCriteria, which SendSearch sets, so ticks that were changed but not
    // searched with are not kept by a rebuild.
    any->SetProperty("IsChecked", mCriteria == 0 ? kTrue : kFalse);
    for (const CriteriaRow& record : WithHeadings(std::move(rows))) {
        UIData* row = AddRow(*mCriteriaSource, record.text, record.heading, record.id);
        // Headings get no IsChecked property, and that is what makes ToggleCriteriaRow pass over
        // them.
        if (!record.heading)
            row->SetProperty("IsChecked", HasBit(mCriteria, record.id) ? kTrue : kFalse);
    }
}

void HUDPlayerPane::ToggleCriteriaRow()
{
    // The flag turns away a nested call, should the property changes or the cleared selection
    // below report back to this method.
    if (mTogglingCriteria || mCriteriaListbox == nullptr)
        return;
    mTogglingCriteria = true;
    UIData* selected = mCriteriaListbox->GetSelectedData();
    UIString checked;
    if (selected != nullptr && selected->GetProperty("IsChecked", checked)) {
        const bool nowChecked = checked != kTrue;
        selected->SetProperty("IsChecked", nowChecked ? kTrue : kFalse);
        const std::vector<UIData*> rows =
            mCriteriaSource != nullptr ? mCriteriaSource->GetItems() : std::vector<UIData*>();
        if (nowChecked) {
            // Any certification excludes the single ones, so their ticks are removed. The id test
            // passes over the headings.
            if (selected->id == kAnyCertificationRow) {
                for (UIData* row : rows)
                    if (row->id < kHeadingRowBase)
                        row->SetProperty("IsChecked", kFalse);
                mAnyCertification = true;
            } else {
                if (mCriteriaSource != nullptr)
                    if (UIData* any = mCriteriaSource->FindDataById(kAnyCertificationRow))
                        any->SetProperty("IsChecked", kFalse);
                mAnyCertification = false;
                SquadManager* squads = GetSquadManager();
                // A leader may tick several certifications at once. For everyone else the rows act
                // like radio buttons: ticking one clears the others.
                if (squads == nullptr || !squads->IsLocalPlayerLeader())
                    for (UIData* row : rows)
                        if (row != selected && row->id < kHeadingRowBase)
                            row->SetProperty("IsChecked", kFalse);
            }
        } else if (selected->id == kAnyCertificationRow) {
            // The any-certification row is left only by choosing a certification.
            selected->SetProperty("IsChecked", kTrue);
        }
    }
    // Rows serve as check boxes, so the tick carries the state and no row stays selected.
    mCriteriaListbox->SetSelectedIndex(-1);
    mTogglingCriteria = false;
}

// False means that the list or its source is not bound, and the mask is then left untouched. True
// with a mask of zero means that no certification row counted. Ticked ids 2 and 5 give 0x24.
bool HUDPlayerPane::ReadCriteria(uint32_t& mask) const
{
    if (mCriteriaListbox == nullptr || mCriteriaSource == nullptr)
        return false;
    mask = 0;
    for (const UIData* row : mCriteriaSource->GetItems())
        if (row->id >= 0 && row->id < kHeadingRowBase &&
            (mAnyCertification || PropertyIs(row, "IsChecked", kTrue)))
            mask |= 1u << row->id;
    return true;
}

// ---- the search
// --------------------------------------------------------------------------------------------

void HUDPlayerPane::SendSearch()
{
    uint32_t mask = 0;
    if (mAvatar == nullptr || !ReadCriteria(mask))
        return;
    VlComm* comm = GetComm();
    // The criteria go out before the request, so that the search runs on the new ones.
    if (comm != nullptr)
        comm->SendAvatarSearchCriteria(mAvatar->GetGuid(), ToBytes(mask));
    // The sent mask and the remembered one differ on purpose: with any certification on, the
    // message carries the bits of the listed rows while mCriteria keeps zero, which the next build
    // reads as the any row.
    mCriteria = mAnyCertification ? 0 : mask;
    if (comm != nullptr)
        comm->SendAvatarSearchRequest(mAvatar->GetGuid());
    if (EventScheduler* scheduler = GetScheduler()) {
        // The old timer is cancelled before its pointer is overwritten; otherwise it could still
        // fire with nothing left to cancel it by.
        if (mSearchTimer != nullptr)
            scheduler->Cancel(mSearchTimer);
        mSearchTimer = scheduler->Schedule(0, kSearchDelayMs, 0, 0, nullptr, this);
    }
    // This follows the scheduling because the search button is enabled by mSearchTimer being null.
    UpdateFindButtons();
}

// Fewer squad lines come first, so a leader with two lines precedes one with five. Solo results
// have no lines and fall straight through to the name, compared without regard to ASCII case.
bool HUDPlayerPane::CompareSearchResults(const SearchResult& a, const SearchResult& b)
{
    if (a.squadInfo.size() != b.squadInfo.size())
        return a.squadInfo.size() < b.squadInfo.size();
    return AsciiCompareNoCase(a.name, b.name) < 0;
}

void HUDPlayerPane::SortGroup(std::vector<SearchResult>& group)
{
    std::stable_sort(group.begin(), group.end(), CompareSearchResults);
}

void HUDPlayerPane::OnSearchResults(AvatarSearchResponseMessage& message)
{
    // Without the clear flag the message adds to the earlier results, so one answer may be spread
    // over several messages.
    if (message.GetClearResults()) {
        mLeaders.clear();
        mSolos.clear();
    }
    SearchResult result;
    for (size_t i = 0; message.GetAvatar(i, result.name, result.criteria, result.squadInfo); ++i) {
        // The presence of squad lines is the one thing that marks a player as a leader.
        std::vector<SearchResult>& group = result.squadInfo.empty() ? mSolos : mLeaders;
        if (group.size() >= kMaxResultsPerGroup) {
            LogWrite(LOG_ERROR, "HUDPlayerPane", "OnSearchResults",
                     "a result group holds %zu players already; one more is dropped", group.size());
            // The loop goes on after a full group, since later players may belong to the other
            // one.
            continue;
        }
        group.push_back(result);
    }
    // Sorting the whole groups again merges this message's players with those kept from earlier
    // ones.
    SortGroup(mLeaders);
    SortGroup(mSolos);
    BuildResultRows();
    UpdateFindButtons();
}

void HUDPlayerPane::AddResultRows(const std::vector<SearchResult>& group, const char* titleKey, bool suffixed)
{
    if (group.empty())
        return;
    AddRow(*mFindListbox->GetDataSource(), Localize(titleKey), true, 0);
    std::vector<InternedName> catalogue;
    if (suffixed)
        GetAllCertificationNames(catalogue);
    for (const SearchResult& result : group) {
        UIString text = result.name;
        int32_t matches = 0;
        int32_t match = kUnknownCertificationId;
        for (InternedName name : catalogue) {
            const int32_t id = GetCertificationId(name);
            if (id != kUnknownCertificationId && HasBit(result.criteria, id)) {
                // Counting goes through the catalogue and not through the bits, so a bit without a
                // known certification adds nothing.
                ++matches;
                match = id;
            }
        }
        // No match leaves the bare name, one match adds that certification's text, and two or more
        // read as any certification. The suffix starts with spaces because SelectedResultName cuts
        // the name at the first one.
        if (matches > 0) {
            text += u"  (";
            text += matches == 1 ? CertificationText(match) : UIString(u"Any Certification");
            text += u")";
        }
        AddRow(*mFindListbox->GetDataSource(), text, false, 0);
    }
}

void HUDPlayerPane::BuildResultRows()
{
    if (mFindListbox == nullptr || mFindListbox->GetDataSource() == nullptr)
        return;
    mFindListbox->GetDataSource()->Clear();
    AddResultRows(mLeaders, "@PlayerAvatarSearchSquadLeaderTitle", false);
    SquadManager* squads = GetSquadManager();
    // The suffix tells a squad leader what each solo player offers, so other players see names
    // alone.
    AddResultRows(mSolos, "@PlayerAvatarSearchSoloPlayerTitle",
                  squads != nullptr && squads->IsLocalPlayerLeader());
    SetRowWidths(mFindListbox);
}

// A selected heading is deselected, which leaves the tell and information buttons off. The index
// test avoids clearing a selection that is already empty.
void HUDPlayerPane::UpdateFindButtons()
{
    bool chosen = false;
    if (mFindListbox != nullptr) {
        UIData* selected = mFindListbox->GetSelectedData();
        if (selected != nullptr && PropertyIs(selected, "IsNotHeading", kTrue))
            chosen = true;
        else if (mFindListbox->GetSelectedIndex() >= 0)
            mFindListbox->SetSelectedIndex(-1);
    }
    if (mMessageButton != nullptr)
        mMessageButton->SetEnabled(chosen);
    if (mInfoButton != nullptr)
        mInfoButton->SetEnabled(chosen);
    if (mSearchButton != nullptr)
        mSearchButton->SetEnabled(mSearchTimer == nullptr);
}

void HUDPlayerPane::ShowFindPage()
{
    if (mFindListbox != nullptr)
        mFindListbox->SetSelectedIndex(-1);
    UpdateFindButtons();
}

bool HUDPlayerPane::SelectedResultName(UIString& name) const
{
    UIData* selected = mFindListbox != nullptr ? mFindListbox->GetSelectedData() : nullptr;
    UIString text;
    if (selected == nullptr || !PropertyIs(selected, "IsNotHeading", kTrue) ||
        !selected->GetProperty("Internationalize", text) || text.empty())
        return false;
    // Cuts off the suffix from AddResultRows: "Kestrel  (Medic)" gives "Kestrel". Without a space,
    // find returns npos and substr keeps the whole text.
    name = text.substr(0, text.find(u' '));
    return !name.empty();
}

void HUDPlayerPane::MessageSelectedPlayer()
{
    UIString name;
    if (!SelectedResultName(name))
        return;
    HUD* hud = GetHUD();
    if (HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr)
        chat->BeginTell(name);
}

void HUDPlayerPane::ShowSelectedPlayerInfo()
{
    UIString name;
    if (!SelectedResultName(name))
        return;
    if (mInfoTitle != nullptr)
        mInfoTitle->SetLocalText(name);
    if (mInfoSource == nullptr)
        return;
    mInfoSource->Clear();
    const SearchResult* found = nullptr;
    // Leaders are looked through before solo players, and the name must match exactly. The pointer
    // refers into the group's vector, so it must not be kept past this call: the next results may
    // move or clear the entries.
    for (const std::vector<SearchResult>* group : {&mLeaders, &mSolos}) {
        for (const SearchResult& result : *group) {
            if (result.name == name) {
                found = &result;
                break;
            }
        }
        if (found != nullptr)
            break;
    }
    if (found == nullptr)
        return;
    BuildPlayerInfoRows(*found);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowDialogByName("AvatarSearchPlayerInfo");
}

// Rows are appended, so the caller has to clear the source first.
void HUDPlayerPane::BuildPlayerInfoRows(const SearchResult& result)
{
    if (mInfoSource == nullptr)
        return;
    if (mInfoTitle != nullptr)
        mInfoTitle->SetLocalText(result.name);
    const bool leads = !result.squadInfo.empty();
    if (leads) {
        AddRow(*mInfoSource, Localize("@PlayerAvatarSearchSquadInfo"), true, 0);
        for (const UIString& line : result.squadInfo)
            AddRow(*mInfoSource, line, false, 0);
    }
    // Zero means any certification here as it does in mCriteria, so one fixed line replaces the
    // list.
    if (result.criteria == 0) {
        AddRow(*mInfoSource, Localize("@PlayerAvatarSearchLookingFor"), true, 0);
        AddRow(*mInfoSource,
               Localize(leads ? "@PlayerAvatarSearchAnyCertificationsLeader"
                              : "@PlayerAvatarSearchAnyCertificationsSolo"),
               false, kAnyCertificationRow);
        return;
    }
    std::vector<InternedName> catalogue;
    GetAllCertificationNames(catalogue);
    std::vector<CriteriaRow> rows;
    for (InternedName name : catalogue) {
        const int32_t id = GetCertificationId(name);
        if (id != kUnknownCertificationId && HasBit(result.criteria, id))
            rows.push_back({GetCertificationCategory(name), id, false, CertificationText(id)});
    }
    for (const CriteriaRow& record : WithHeadings(std::move(rows)))
        AddRow(*mInfoSource, record.text, record.heading, record.id);
}

// The outfit pane's window: its widgets, header, member list and sorting, button routing, the create and
// invite dialogs, the kick, leave and leader-promotion confirmations and the promote dialog's rank list.
#include "vlclient/social/HUDOutfitPane.h"

#include "game_objects/model/Avatar.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIListbox.h"
#include "utils/TextFormatting.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitColumnSort.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/OutfitTextRules.h"

#include <ctime>
#include <string>

namespace {

// The flags of the shared dialogs: OK and Cancel; a text to type.
constexpr uint32_t kOutfitOKCancelDialog = 2;
constexpr uint32_t kOutfitTextDialog = 4;

// The cast is unchecked, so the type id passed in has to match T: UITypeListbox for a UIListbox,
// UITypeText for a UIText. A mismatched pair would compile and misbehave later. Null comes back as
// null.
template <class T> T* FindOutfitWidget(UIPage* page, const std::string& path, int typeId)
{
    return static_cast<T*>(page->GetObjectFromPath(path, typeId));
}

// Accepts null so that callers can pass whatever the page lookup or a dialog binding gave them
// without testing it first.
void EnableOutfitWidget(UIWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->SetEnabled(on);
}

// Shows the text in the box with the caret at its end, the whole text selected and the focus on the box.
void PrimeOutfitTextbox(UITextbox* box, const UIString& text)
{
    // Callers pass the result of a dynamic_cast, which is null when the dialog has no input or the
    // input is not a text box.
    if (box == nullptr)
        return;
    box->SetLocalText(text);
    box->MoveCaretToEnd();
    box->SetSelection(0, static_cast<int32_t>(text.size()));
    box->SetFocus();
}

} // namespace

HUDOutfitPane::HUDOutfitPane() = default;

// The widgets hold this pane as their callback, so the registrations are taken back while the
// members still exist. A virtual call in a destructor stops at this class, so this runs the Detach
// below and not an override in a derived class.
HUDOutfitPane::~HUDOutfitPane()
{
    Detach();
}

// Walks from the UI to the game to its manager, any of which may be missing, and falls back to the
// manager's own instance. The result can still be null, which is why callers test it on each use.
OutfitManager* HUDOutfitPane::GetOutfitManager()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    OutfitManager* outfits = game != nullptr ? game->GetOutfitManager() : nullptr;
    return outfits != nullptr ? outfits : OutfitManager::Instance();
}

// Gives -1 when there is no UI or no game. OpenLogoSelection reads a negative empire as matching
// none, so just the logos without an empire suffix are listed then.
int32_t HUDOutfitPane::GetPlayerEmpire()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetPlayerEmpire() : -1;
}

// Without a HUD the key itself is returned, widened character by character, so the text shows for
// example "@OutfitKickConfirm" instead of being blank. The widening suits the plain ASCII keys
// used here.
UIString HUDOutfitPane::Localize(const char* key)
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->Localize(key) : UIString(key, key + std::char_traits<char>::length(key));
}

bool HUDOutfitPane::Attach(UIPage* page)
{
    // A null page counts as success but binds nothing: the widget pointers keep their values, no
    // callback is added and the layout is not loaded.
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mCloseButton = FindOutfitWidget<UIWidget>(page, "CloseButton", UITypeButton);
    mHelpButton = FindOutfitWidget<UIWidget>(page, "HelpButton", UITypeButton);
    mInviteButton = FindOutfitWidget<UIWidget>(page, "InviteButton", UITypeButton);
    mKickButton = FindOutfitWidget<UIWidget>(page, "KickButton", UITypeButton);
    mPromoteButton = FindOutfitWidget<UIWidget>(page, "PromoteButton", UITypeButton);
    mLeaveButton = FindOutfitWidget<UIWidget>(page, "LeaveButton", UITypeButton);
    mDecalButton = FindOutfitWidget<UIWidget>(page, "DecalButton", UITypeButton);
    mTitleButton = FindOutfitWidget<UIWidget>(page, "TitleButton", UITypeButton);
    mMessageButton = FindOutfitWidget<UIWidget>(page, "MessageButton", UITypeButton);
    mOutfitListButton = FindOutfitWidget<UIWidget>(page, "OutfitListButton", UITypeButton);
    mMemberListbox = FindOutfitWidget<UIListbox>(page, "OutfitListbox", UITypeListbox);
    mNameHeading = FindOutfitWidget<UIWidget>(page, "NameHeading", UITypeButton);
    mTitleHeading = FindOutfitWidget<UIWidget>(page, "TitleHeading", UITypeButton);
    mPointsHeading = FindOutfitWidget<UIWidget>(page, "PointsHeading", UITypeButton);
    mLastOnHeading = FindOutfitWidget<UIWidget>(page, "LastOnHeading", UITypeButton);
    mOutfitName = FindOutfitWidget<UIText>(page, "OutfitName", UITypeText);
    mOutfitPoints = FindOutfitWidget<UIText>(page, "OutfitPoints", UITypeText);
    mFormationDate = FindOutfitWidget<UIText>(page, "FormationDate", UITypeText);
    mMessageOfTheDay = FindOutfitWidget<UIText>(page, "MessageOfTheDay", UITypeText);
    // Paths that begin with "/" name objects outside the pane's own page, here the shared dialog
    // pages. The pane registers on these widgets too, so ForgetWidgets must remove those
    // registrations as well as the ones on its own page.
    mPromoteOk = FindOutfitWidget<UIWidget>(page, "/Dialogs.OutfitPromote.OkButton", UITypeButton);
    mPromoteCancel = FindOutfitWidget<UIWidget>(page, "/Dialogs.OutfitPromote.CancelButton", UITypeButton);
    mTitleListbox = FindOutfitWidget<UIListbox>(page, "/Dialogs.OutfitPromote.TitleListbox", UITypeListbox);
    mPromoteText = FindOutfitWidget<UIText>(page, "/Dialogs.OutfitPromote.PromoteText", UITypeText);
    mLogoGrid = FindOutfitWidget<UIGrid>(page, "/Dialogs.OutfitLogoSelection.LogoGrid", UITypeGrid);
    mLogoYes = FindOutfitWidget<UIWidget>(page, "/Dialogs.OutfitLogoSelection.Yes", UITypeButton);
    for (int32_t rank = 0; rank < kRankCount; ++rank) {
        // Ranks count from 0 in the code but from 1 in the widget names: rank 0 is "Title1" and
        // "TitleInput1", and rank 7, the leader, is "Title8" and "TitleInput8".
        const std::string number = std::to_string(rank + 1);
        mTitleTexts[rank] =
            FindOutfitWidget<UIText>(page, "/Dialogs.OutfitTitleEditor.Title" + number, UITypeText);
        mTitleInputs[rank] = FindOutfitWidget<UITextbox>(
            page, "/Dialogs.OutfitTitleEditor.TitleInput" + number, UITypeTextbox);
    }
    mMessageInput =
        FindOutfitWidget<UITextbox>(page, "/Dialogs.OutfitMessageEditor.TextInput", UITypeTextbox);

    // Runs after all lookups, because CallbackWidgets reads the members they fill. A widget looked
    // up below this loop would get no events.
    for (UIWidget* widget : CallbackWidgets())
        widget->AddCallback(this);
    // OpenLogoSelection marks one held logo and the Yes button reads one selected item, so the
    // grid must not hold several selected cells.
    if (mLogoGrid != nullptr)
        mLogoGrid->SetSingleSelection(true);
    mShowsCursor = true;
    LoadLayout();
    return true;
}

// One list serves both Attach and ForgetWidgets, so what is registered is also what is
// unregistered. A new widget whose events the pane handles belongs here. The plain texts and the
// logo grid are left out: the pane reads or sets them but takes no events from them.
std::vector<UIWidget*> HUDOutfitPane::CallbackWidgets() const
{
    std::vector<UIWidget*> widgets;
    // The list needs a single element type, so the list boxes and the message box are cast to
    // UIWidget. Widgets the page lacked are dropped, which lets callers use each entry without a
    // null test.
    for (UIWidget* widget : {mCloseButton,
                             mHelpButton,
                             mInviteButton,
                             mKickButton,
                             mPromoteButton,
                             mLeaveButton,
                             mDecalButton,
                             mTitleButton,
                             mMessageButton,
                             mOutfitListButton,
                             static_cast<UIWidget*>(mMemberListbox),
                             mNameHeading,
                             mTitleHeading,
                             mPointsHeading,
                             mLastOnHeading,
                             mPromoteOk,
                             mPromoteCancel,
                             static_cast<UIWidget*>(mTitleListbox),
                             mLogoYes,
                             static_cast<UIWidget*>(mMessageInput)})
        if (widget != nullptr)
            widgets.push_back(widget);
    for (UITextbox* input : mTitleInputs)
        if (input != nullptr)
            widgets.push_back(input);
    return widgets;
}

void HUDOutfitPane::ForgetWidgets()
{
    // Must come before the members are cleared: CallbackWidgets builds its list from them, so
    // after the clearing it would be empty and the widgets would keep a pointer to this pane.
    for (UIWidget* widget : CallbackWidgets())
        widget->RemoveCallback(this);
    // The dialog bindings keep their own registrations on dialog buttons and inputs, separate from
    // CallbackWidgets, so each has to be released here. A DialogBinding added to the class must
    // join this list.
    for (DialogBinding* binding : {&mCreateDialog, &mInviteDialog, &mRankConfirm, &mKickConfirm,
                                   &mLeaveConfirm, &mTitleEditor, &mMessageEditor})
        binding->Unbind();
    mCloseButton = mHelpButton = mInviteButton = mKickButton = mPromoteButton = mLeaveButton = nullptr;
    mDecalButton = mTitleButton = mMessageButton = mOutfitListButton = nullptr;
    mNameHeading = mTitleHeading = mPointsHeading = mLastOnHeading = nullptr;
    mMemberListbox = mTitleListbox = nullptr;
    mOutfitName = mOutfitPoints = mFormationDate = mMessageOfTheDay = mPromoteText = nullptr;
    mPromoteOk = mPromoteCancel = mLogoYes = nullptr;
    mLogoGrid = nullptr;
    mTitleTexts.fill(nullptr);
    mTitleInputs.fill(nullptr);
    mMessageInput = nullptr;
}

void HUDOutfitPane::Detach()
{
    // Detach is called by the destructor as well as from outside, so a pane without a page has to
    // return here.
    if (mPage == nullptr)
        return;
    // The layout is saved while the page is still attached, then the widgets are released, and the
    // base class lets go of the page last.
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

// ---- the header

void HUDOutfitPane::SetHeaderText(UIText* text, const UIString& value)
{
    if (text != nullptr && text->GetLocalText() != value)
        text->SetLocalText(value);
}

void HUDOutfitPane::SetOutfitName(const UIString& name)
{
    SetHeaderText(mOutfitName, name);
}

void HUDOutfitPane::SetMessageOfTheDay(const UIString& text)
{
    SetHeaderText(mMessageOfTheDay, text);
}

void HUDOutfitPane::SetOutfitPoints(uint32_t points)
{
    // The test avoids localizing and formatting a text that has nowhere to go; SetHeaderText would
    // accept the null by itself.
    if (mOutfitPoints != nullptr)
        SetHeaderText(mOutfitPoints, FormatTypedText(Localize("@OutfitPointsTotal"), {TextArgument(points)},
                                                     kMessageTextUnits));
    // Runs even when the page has no points text, so each points update also asks the manager
    // again which actions are allowed.
    UpdateButtons();
}

void HUDOutfitPane::SetFormationDate(uint32_t date)
{
    UIString text;
    FormatShortDateFromTime(text, static_cast<std::time_t>(date));
    SetHeaderText(mFormationDate, text);
}

void HUDOutfitPane::ClearHeader()
{
    // Goes through SetHeaderText, so missing texts are skipped and texts that are already empty
    // are left alone. The buttons are not refreshed here.
    for (UIText* text : {mOutfitName, mOutfitPoints, mFormationDate, mMessageOfTheDay})
        SetHeaderText(text, UIString());
}

// ---- the selected member

int32_t HUDOutfitPane::GetSelectedMemberId() const
{
    // 0 stands for no selection, and the callers treat it as no member.
    return mMemberListbox != nullptr ? GetRowDatabaseId(mMemberListbox->GetSelectedData()) : 0;
}

// The member is looked up by id on every call instead of being kept, so a row whose member is no
// longer in the held outfit gives null. Callers must test the result and should not store it
// across a dialog; the confirmations store the id for that reason.
OutfitMember* HUDOutfitPane::GetSelectedMember()
{
    const int32_t id = GetSelectedMemberId();
    OutfitManager* outfits = GetOutfitManager();
    PlayerOutfit* outfit = outfits != nullptr ? outfits->GetOutfit() : nullptr;
    return id != 0 && outfit != nullptr ? outfit->FindMember(id) : nullptr;
}

// The manager decides each permission and the pane just mirrors the answers. Without a manager
// every button is disabled. The selected member is null when no row is chosen and is passed on
// like that, so CanKick and CanPromote have to cope with null.
void HUDOutfitPane::UpdateButtons()
{
    OutfitManager* outfits = GetOutfitManager();
    OutfitMember* selected = GetSelectedMember();
    EnableOutfitWidget(mInviteButton, outfits != nullptr && outfits->CanInvite());
    EnableOutfitWidget(mKickButton, outfits != nullptr && outfits->CanKick(selected));
    EnableOutfitWidget(mPromoteButton, outfits != nullptr && outfits->CanPromote(selected));
    EnableOutfitWidget(mLeaveButton, outfits != nullptr && outfits->CanLeave());
    EnableOutfitWidget(mDecalButton, outfits != nullptr && outfits->CanSetDecal());
    EnableOutfitWidget(mTitleButton, outfits != nullptr && outfits->CanEditTitles());
    EnableOutfitWidget(mMessageButton, outfits != nullptr && outfits->CanEditMessage());
}

// The rank list and the prompt of the promote dialog both depend on the selected member, so they
// are brought up to date on selection, before the Promote button can open the dialog.
void HUDOutfitPane::OnMemberSelected()
{
    if (OutfitManager* outfits = GetOutfitManager())
        outfits->RefreshTitleList();
    SetPromoteText();
}

// Without a selected member the prompt is emptied, so the name of an earlier selection does not
// linger in the dialog.
void HUDOutfitPane::SetPromoteText()
{
    if (mPromoteText == nullptr)
        return;
    OutfitMember* member = GetSelectedMember();
    const UIString text = member != nullptr
                              ? FormatTypedText(Localize("@OutfitPromoteText"),
                                                {TextArgument(member->GetName())}, kMessageTextUnits)
                              : UIString();
    SetHeaderText(mPromoteText, text);
}

// ---- events

void HUDOutfitPane::SortMembers(const char* property, int32_t firstOrder, int32_t kind)
{
    SortOutfitColumn(mMemberListbox, property, firstOrder, kind);
}

void HUDOutfitPane::OnButtonPressed(UIWidget* widget)
{
    // Widgets the page lacks are null members, so a null widget would match the first of them in
    // the chain below and run its action.
    if (widget == nullptr)
        return;
    OutfitManager* outfits = GetOutfitManager();
    HUD* hud = GetHUD();
    if (widget == mCloseButton) {
        if (hud != nullptr)
            hud->HideOutfitPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDOutfitPane", false);
    } else if (widget == mOutfitListButton) {
        if (hud != nullptr)
            hud->ShowOutfitListPane();
    } else if (widget == mInviteButton) {
        OpenInviteDialog();
    } else if (widget == mKickButton) {
        KickSelected();
    } else if (widget == mPromoteButton) {
        VorlaneUI* ui = VorlaneUI::Get();
        // The dialog is opened just for a selected member, because OnPromoteOk reads the selection
        // again and does nothing without one. Its buttons were registered in Attach, so no binding
        // is needed.
        if (GetSelectedMember() != nullptr && ui != nullptr)
            ui->ShowDialogByName("OutfitPromote");
    } else if (widget == mLeaveButton) {
        ShowLeaveConfirmation();
    } else if (widget == mDecalButton) {
        OpenLogoSelection();
    } else if (widget == mTitleButton) {
        OpenTitleEditor();
    } else if (widget == mMessageButton) {
        OpenMessageEditor();
    } else if (widget == mNameHeading) {
        // The sort kind has to fit the property: names compare as text, while the title, points
        // and last-on columns compare as integers. As text, 100 would come before 20.
        SortMembers("Internationalize", UISortAscending, UISortText);
    } else if (widget == mTitleHeading) {
        SortMembers("TitleID", UISortAscending, UISortInteger);
    } else if (widget == mPointsHeading) {
        // Points pass descending as their first order, which puts the highest score on top; the
        // other three columns pass ascending.
        SortMembers("Points", UISortDescending, UISortInteger);
    } else if (widget == mLastOnHeading) {
        SortMembers("LastOnValue", UISortAscending, UISortInteger);
    } else if (widget == mPromoteOk) {
        OnPromoteOk();
    } else if (widget == mPromoteCancel) {
        // The button's own script hides the dialog.
    } else if (widget == mCreateDialog.GetOK() || widget == mCreateDialog.GetCancel()) {
        // OK and Cancel share this branch because both end the binding. A request goes out just
        // for OK with a name that NormalizeOutfitName accepts, and it carries the normalized name,
        // not the typed text. A refused name sends nothing, and the binding is released all the
        // same.
        auto* box = dynamic_cast<UITextbox*>(mCreateDialog.GetInput());
        UIString name;
        if (widget == mCreateDialog.GetOK() && box != nullptr && outfits != nullptr &&
            NormalizeOutfitName(box->GetLocalText(), name))
            outfits->RequestCreateFromPane(name);
        mCreateDialog.Unbind();
    } else if (widget == mInviteDialog.GetOK() || widget == mInviteDialog.GetCancel()) {
        auto* box = dynamic_cast<UITextbox*>(mInviteDialog.GetInput());
        // The full name check is repeated here and does not rest on the OK button having been
        // disabled. The typed text is sent as it stands, unlike the outfit name above.
        if (widget == mInviteDialog.GetOK() && box != nullptr && outfits != nullptr &&
            Avatar::IsValidCharacterName(box->GetLocalText()))
            outfits->RequestInvite(box->GetLocalText());
        mInviteDialog.Unbind();
    } else if (widget == mRankConfirm.GetOK()) {
        // Acts on the member and rank stored when the confirmation was shown, not on the present
        // selection, so a selection that moves while the dialog is up cannot change who is
        // promoted. The tests reject the initial values, 0 and -1, and ranks outside 0 to 7.
        if (outfits != nullptr && mRankConfirmMember != 0 && mRankConfirmRank >= 0 &&
            mRankConfirmRank < kRankCount)
            outfits->SetMemberRank(mRankConfirmMember, mRankConfirmRank);
        mRankConfirm.Unbind();
    } else if (widget == mKickConfirm.GetOK()) {
        // Uses the id stored by KickSelected, so the member named in the dialog is the one kicked
        // even if the list's selection has changed since; 0 means none was stored.
        if (outfits != nullptr && mKickConfirmMember != 0)
            outfits->Kick(mKickConfirmMember);
        mKickConfirm.Unbind();
    } else if (widget == mLeaveConfirm.GetOK()) {
        if (outfits != nullptr)
            outfits->Leave();
        mLeaveConfirm.Unbind();
    } else if (widget == mLogoYes) {
        // The cell's id is the decal number given in AddLogoItem, so choosing the empty logo sends
        // 0. With nothing selected no request is made.
        UIData* cell = mLogoGrid != nullptr ? mLogoGrid->GetSelectedItem() : nullptr;
        if (cell != nullptr && outfits != nullptr)
            outfits->SetDecal(cell->id);
    } else if (widget == mTitleEditor.GetOK()) {
        SendTitles();
        mTitleEditor.Unbind();
    } else if (widget == mTitleEditor.GetCancel()) {
        // Cancel sends nothing. The edited texts may stay in the boxes, since OpenTitleEditor
        // overwrites them all the next time.
        mTitleEditor.Unbind();
    } else if (widget == mMessageEditor.GetOK()) {
        SendMessageOfTheDay();
        mMessageEditor.Unbind();
    } else if (widget == mMessageEditor.GetCancel()) {
        mMessageEditor.Unbind();
    }
}

void HUDOutfitPane::OnListboxSelectionChanged(UIWidget* widget)
{
    // A missing list box is a null member, so a null widget would match it and
    // OnTitleListSelection would then use a null list.
    if (widget == nullptr)
        return;
    if (widget == mMemberListbox) {
        UpdateButtons();
        OnMemberSelected();
    } else if (widget == mTitleListbox) {
        OnTitleListSelection();
    }
}

// Keeps the rank list on a row that may be given and the dialog's OK button in step with it. The
// list offers no way to refuse a click, so a forbidden choice is undone afterwards by selecting
// the previous row again.
void HUDOutfitPane::OnTitleListSelection()
{
    // SetSelectedIndex below can report a selection change back to this method. The flag makes
    // such a nested call return at once, so it neither starts another restore nor touches the
    // remembered row.
    if (mRestoringTitleRow)
        return;
    UIData* row = mTitleListbox->GetSelectedData();
    if (row == nullptr) {
        EnableOutfitWidget(mPromoteOk, false);
        return;
    }
    // Starts as false, so a row without an "Enabled" property counts as one that may not be given.
    bool enabled = false;
    row->GetPropertyBoolean("Enabled", enabled);
    if (!enabled) {
        // A rank that may not be given: back to the last one that may.
        const int32_t previous = mLastTitleRow;
        mLastTitleRow = -1;
        mRestoringTitleRow = true;
        // For example, with row 3 remembered and forbidden row 6 clicked, the selection goes back
        // to 3. If no row was accepted before, the index passed is -1.
        mTitleListbox->SetSelectedIndex(previous);
        mRestoringTitleRow = false;
        // The list is read again instead of trusting the index asked for, because the rows may
        // have changed since it was remembered. Without a selected row the memory becomes -1.
        mLastTitleRow = mTitleListbox->GetSelectedData() != nullptr ? mTitleListbox->GetSelectedIndex() : -1;
        UIData* restored = mTitleListbox->GetSelectedData();
        // The restored row is checked as well: it may have become forbidden since it was accepted,
        // and then OK must stay disabled.
        bool restoredEnabled = false;
        if (restored != nullptr)
            restored->GetPropertyBoolean("Enabled", restoredEnabled);
        EnableOutfitWidget(mPromoteOk, restoredEnabled);
        return;
    }
    mLastTitleRow = mTitleListbox->GetSelectedIndex();
    EnableOutfitWidget(mPromoteOk, enabled);
}

void HUDOutfitPane::OnPromoteOk()
{
    // The promote dialog is hidden before anything else, because choosing the leader rank shows a
    // second dialog from here. It closes even when the checks below find nothing to send.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->HideDialog();
    OutfitManager* outfits = GetOutfitManager();
    OutfitMember* member = GetSelectedMember();
    UIData* row = mTitleListbox != nullptr ? mTitleListbox->GetSelectedData() : nullptr;
    // The rank is taken from the row's "TitleID", not from its position in the list. A row without
    // that property, or with a value outside 0 to 7, ends the method without a request.
    int rank = -1;
    if (outfits == nullptr || member == nullptr || row == nullptr ||
        !row->GetPropertyInteger("TitleID", rank) || rank < 0 || rank >= kRankCount)
        return;
    // Rank 7, the leader, is confirmed in a dialog of its own first; ranks 0 to 6 are sent
    // straight away.
    if (rank == kLeaderRank)
        ConfirmLeaderPromotion(rank);
    else
        outfits->SetMemberRank(member->GetId(), rank);
}

void HUDOutfitPane::OnTextboxChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCreateDialog.GetInput()) {
        auto* box = static_cast<UITextbox*>(widget);
        // Typing is filtered by remembering the last accepted text. An accepted change replaces
        // it, a refused one does not, and writing it back then undoes the keystroke. This form
        // check decides what may be typed; whether the name is complete enough to send is decided
        // separately by UpdateCreateOk.
        if (CheckOutfitNameForm(box->GetLocalText()))
            mCreateText = box->GetLocalText();
        box->SetLocalText(mCreateText);
        UpdateCreateOk();
    } else if (widget == mInviteDialog.GetInput()) {
        auto* box = static_cast<UITextbox*>(widget);
        // Same scheme as for the outfit name, with the looser form check while typing and the full
        // name check for the OK button.
        if (Avatar::IsValidCharacterNameForm(box->GetLocalText()))
            mInviteText = box->GetLocalText();
        box->SetLocalText(mInviteText);
        UpdateInviteOk();
    } else {
        // Any other box is taken to belong to the title or message editor. HandleEditorText
        // ignores null, which the cast yields for a widget that is not a text box.
        HandleEditorText(dynamic_cast<UITextbox*>(widget));
    }
}

// ---- the membership dialogs

void HUDOutfitPane::OpenNameDialog(DialogBinding& binding, UIString& remembered, const char16_t* key)
{
    // Cleared before the dialog shows, so a refused first keystroke goes back to an empty box and
    // not to a name typed in an earlier dialog. The box is then primed with this empty text.
    remembered.clear();
    if (!binding.Show(kOutfitTextDialog, UIString(key)))
        return;
    PrimeOutfitTextbox(dynamic_cast<UITextbox*>(binding.GetInput()), remembered);
}

void HUDOutfitPane::OpenCreateDialog()
{
    OpenNameDialog(mCreateDialog, mCreateText, u"@OutfitCreate");
    // The OK state is worked out at once, because the user may press OK before any change of the
    // text has been reported.
    UpdateCreateOk();
}

void HUDOutfitPane::OpenInviteDialog()
{
    OpenNameDialog(mInviteDialog, mInviteText, u"@OutfitInvitePlayer");
    UpdateInviteOk();
}

// Reads the box afresh, so it has to run after the text was set. Without a text box OK is
// disabled, and without an OK button nothing happens.
void HUDOutfitPane::UpdateCreateOk()
{
    auto* box = dynamic_cast<UITextbox*>(mCreateDialog.GetInput());
    EnableOutfitWidget(mCreateDialog.GetOK(), box != nullptr && IsValidOutfitName(box->GetLocalText()));
}

void HUDOutfitPane::UpdateInviteOk()
{
    auto* box = dynamic_cast<UITextbox*>(mInviteDialog.GetInput());
    EnableOutfitWidget(mInviteDialog.GetOK(),
                       box != nullptr && Avatar::IsValidCharacterName(box->GetLocalText()));
}

// Shared by the Leave button and by a player who tries to kick himself. The text has no arguments,
// so its key goes straight to the dialog.
void HUDOutfitPane::ShowLeaveConfirmation()
{
    mLeaveConfirm.Show(kOutfitOKCancelDialog, u"@OutfitLeaveConfirm");
}

bool HUDOutfitPane::ShowFormattedConfirmation(DialogBinding& binding, const UIString& text)
{
    // Shown without a text first, because the finished text can be put in just when the dialog
    // exists. False tells the caller not to store a member for a confirmation that never appeared.
    if (!binding.Show(kOutfitOKCancelDialog, UIString()))
        return false;
    // Names and titles are only the text's arguments, never part of its format.
    UIText* shown = nullptr;
    // Fetches the text of whatever dialog is on top, so nothing may open another dialog between
    // Show and this call.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->GetTopDialog(nullptr, &shown);
    if (shown != nullptr)
        shown->SetLocalText(text);
    return true;
}

// Ends in one of three ways: an invitation not yet accepted is withdrawn, the player's own row
// turns into the leave confirmation, and any other member gets the kick confirmation, whose OK
// button in OnButtonPressed sends the request.
void HUDOutfitPane::KickSelected()
{
    OutfitManager* outfits = GetOutfitManager();
    const int32_t id = GetSelectedMemberId();
    OutfitMember* member = GetSelectedMember();
    if (outfits == nullptr || id == 0 || member == nullptr || member->GetId() == 0)
        return;
    // Withdrawing an invitation is done at once, without a confirmation.
    if (!member->HasAccepted()) {
        outfits->CancelInvitation(member->GetId());
        return;
    }
    PlayerOutfit* outfit = outfits->GetOutfit();
    if (outfit != nullptr && member->GetId() == outfit->GetPlayerMemberId()) {
        ShowLeaveConfirmation();
        return;
    }
    const UIString text =
        FormatTypedText(Localize("@OutfitKickConfirm"), {TextArgument(member->GetName())}, kMessageTextUnits);
    // The id is stored after the dialog has shown, for the OK branch in OnButtonPressed. If it did
    // not show, the stored id stays as it was.
    if (ShowFormattedConfirmation(mKickConfirm, text))
        mKickConfirmMember = member->GetId();
}

void HUDOutfitPane::ConfirmLeaderPromotion(int32_t rank)
{
    OutfitManager* outfits = GetOutfitManager();
    OutfitMember* member = GetSelectedMember();
    // A member who already holds the rank needs no request, so no dialog is shown.
    if (outfits == nullptr || member == nullptr || member->GetRank() == rank || member->GetId() == 0)
        return;
    if (!member->HasAccepted()) {
        outfits->CancelInvitation(member->GetId());
        return;
    }
    UIString title;
    // False asks for the title in use, so the question names the rank as the outfit calls it; the
    // title editor passes true where it wants the default.
    outfits->GetTitleText(kLeaderRank, title, false);
    const UIString text =
        FormatTypedText(Localize("@OutfitPromoteLeaderConfirm"),
                        {TextArgument(member->GetName()), TextArgument(title)}, kMessageTextUnits);
    // Rank and member are stored together, since the OK branch needs both to send the promotion.
    if (ShowFormattedConfirmation(mRankConfirm, text)) {
        mRankConfirmRank = rank;
        mRankConfirmMember = member->GetId();
    }
}

// The player pane's window: its widgets, tabs, showing and hiding, the watched avatar, the data sources it
// listens to, the row widths and the dispatch of its widgets' events to the three pages.
#include "vlclient/social/HUDPlayerPane.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/FriendsList.h"

#include <string>

namespace {

// The cast is unchecked, so typeId has to name the same widget class as T; a mismatched pair would
// compile and hand back a wrongly typed pointer. The page is dereferenced without a test, and
// Attach has ruled out null before the first call.
template <class T> T* FindIn(UIPage* page, const char* path, int typeId)
{
    return static_cast<T*>(page->GetObjectFromPath(path, typeId));
}

// Guards the static_cast to Avatar in OnShow and NotifyObjectChanged. A null object counts as no
// avatar, so callers need no null test of their own.
bool IsAvatar(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar);
}

} // namespace

HUDPlayerPane::HUDPlayerPane() = default;

// Detach returns early for a pane that was never attached, and it does not end the observations,
// so both are withdrawn here as well; otherwise the services would keep a pointer to a destroyed
// observer. Virtual calls made from here, such as GetScheduler within CancelSearchTimer, resolve
// to this class and not to a subclass's override.
HUDPlayerPane::~HUDPlayerPane()
{
    Detach();
    StopWatching();
    if (mServices != nullptr && mWatching0)
        mServices->StopObservingEvent(this, kEventControlledObjectChanged);
}

// Each link of the chain may be missing, and a missing one yields null instead of a crash. OnShow
// passes the result through IsAvatar, which takes null as well.
GameObject* HUDPlayerPane::GetPlayerObject()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

GameObjectServices* HUDPlayerPane::GetObjectServices()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetObjectServices() : nullptr;
}

SquadManager* HUDPlayerPane::GetSquadManager()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

VlComm* HUDPlayerPane::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

FriendsList* HUDPlayerPane::GetFriendsList()
{
    return FriendsList::Instance();
}

// The scheduler is reached through the HUD, so without a HUD there is none. CancelSearchTimer has
// a separate branch for that case.
EventScheduler* HUDPlayerPane::GetScheduler()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->GetEventScheduler() : nullptr;
}

// Without a HUD the key itself becomes the text, converted character by character. The key must
// not be null, since its length is measured up to the terminating zero.
UIString HUDPlayerPane::Localize(const char* key)
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->Localize(key) : UIString(key, key + std::char_traits<char>::length(key));
}

// A null page changes nothing and still reports success. Otherwise the widgets are looked up
// first, then callbacks and data sources are registered on those found, and the starting tab and
// layout come last. A widget added here also has to be released and cleared in ForgetWidgets.
bool HUDPlayerPane::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mCloseButton = FindIn<UIWidget>(page, "CloseButton", UITypeButton);
    mHelpButton = FindIn<UIWidget>(page, "HelpButton", UITypeButton);
    const char* tabs[3] = {"SquadTab", "FriendTab", "FindTab"};
    const char* pages[3] = {"SquadInfoPage", "FriendsPage", "FindPage"};
    // One index ties a tab to its page: 0 is SquadTab with SquadInfoPage, 1 FriendTab with
    // FriendsPage, 2 FindTab with FindPage. SelectTab and OnShow rely on this order.
    for (int i = 0; i < 3; ++i) {
        mTabs[i] = FindIn<UICheckbox>(page, tabs[i], UITypeCheckbox);
        mPages[i] = FindIn<UIPage>(page, pages[i], UITypePage);
    }
    mSquadListbox = FindIn<UIListbox>(page, "SquadInfoPage.SquadListbox", UITypeListbox);
    mPromoteButton = FindIn<UIWidget>(page, "SquadInfoPage.PromoteButton", UITypeButton);
    mKickButton = FindIn<UIWidget>(page, "SquadInfoPage.KickButton", UITypeButton);
    mLeaveButton = FindIn<UIWidget>(page, "SquadInfoPage.LeaveButton", UITypeButton);
    mMiniButton = FindIn<UIWidget>(page, "SquadInfoPage.MiniButton", UITypeButton);
    mVoiceHostStart = FindIn<UIWidget>(page, "SquadInfoPage.VoiceHostStartButton", UITypeButton);
    mVoiceHostStop = FindIn<UIWidget>(page, "SquadInfoPage.VoiceHostStopButton", UITypeButton);
    mVoiceJoinStart = FindIn<UIWidget>(page, "SquadInfoPage.VoiceJoinStartButton", UITypeButton);
    mVoiceJoinStop = FindIn<UIWidget>(page, "SquadInfoPage.VoiceJoinStopButton", UITypeButton);
    mFriendListbox = FindIn<UIListbox>(page, "FriendsPage.FriendListbox", UITypeListbox);
    mAddFriendButton = FindIn<UIWidget>(page, "FriendsPage.AddFriendButton", UITypeButton);
    mDeleteFriendButton = FindIn<UIWidget>(page, "FriendsPage.DeleteFriendButton", UITypeButton);
    mMonitorFriendsButton = FindIn<UIWidget>(page, "FriendsPage.MonitorFriendsButton", UITypeButton);
    mHideOn = FindIn<UICheckbox>(page, "FriendsPage.HideOn", UITypeCheckbox);
    mHideOff = FindIn<UICheckbox>(page, "FriendsPage.HideOff", UITypeCheckbox);
    mNoFriendsText = FindIn<UIWidget>(page, "FriendsPage.NoFriendsText", UITypeText);
    mFindListbox = FindIn<UIListbox>(page, "FindPage.FindListbox", UITypeListbox);
    mSearchButton = FindIn<UIWidget>(page, "FindPage.SearchButton", UITypeButton);
    mMessageButton = FindIn<UIWidget>(page, "FindPage.MessageButton", UITypeButton);
    mInfoButton = FindIn<UIWidget>(page, "FindPage.InfoButton", UITypeButton);
    mLookingOn = FindIn<UICheckbox>(page, "FindPage.LookingOn", UITypeCheckbox);
    mLookingOff = FindIn<UICheckbox>(page, "FindPage.LookingOff", UITypeCheckbox);
    // These paths lead to the search dialogs and not to children of the pane's page. Their widgets
    // still report to the pane, so ForgetWidgets must withdraw from them too.
    mCriteriaListbox =
        FindIn<UIListbox>(page, "/Dialogs.AvatarSearchCriteria.CriteriaListbox", UITypeListbox);
    mCriteriaYes = FindIn<UIWidget>(page, "/Dialogs.AvatarSearchCriteria.Yes", UITypeButton);
    mInfoTitle = FindIn<UIText>(page, "/Dialogs.AvatarSearchPlayerInfo.Title", UITypeText);
    mInfoListbox = FindIn<UIListbox>(page, "/Dialogs.AvatarSearchPlayerInfo.InfoListbox", UITypeListbox);

    for (UIWidget* widget :
         {mCloseButton, mHelpButton, mPromoteButton, mKickButton, mLeaveButton, mMiniButton, mVoiceHostStart,
          mVoiceHostStop, mVoiceJoinStart, mVoiceJoinStop, mAddFriendButton, mDeleteFriendButton,
          mMonitorFriendsButton, mSearchButton, mMessageButton, mInfoButton, mCriteriaYes})
        if (widget != nullptr)
            widget->AddCallback(this);
    // The casts give the braced list a single element type; a mix of UIListbox, UICheckbox and
    // UIText pointers would not compile in a range-for.
    for (UIWidget* widget : {static_cast<UIWidget*>(mSquadListbox), static_cast<UIWidget*>(mFriendListbox),
                             static_cast<UIWidget*>(mFindListbox), static_cast<UIWidget*>(mCriteriaListbox),
                             static_cast<UIWidget*>(mInfoListbox), static_cast<UIWidget*>(mHideOn),
                             static_cast<UIWidget*>(mHideOff), static_cast<UIWidget*>(mLookingOn),
                             static_cast<UIWidget*>(mLookingOff), static_cast<UIWidget*>(mInfoTitle),
                             static_cast<UIWidget*>(mNoFriendsText)})
        if (widget != nullptr)
            widget->AddCallback(this);
    for (int i = 0; i < 3; ++i) {
        if (mTabs[i] != nullptr)
            mTabs[i]->AddCallback(this);
        if (mPages[i] != nullptr)
            mPages[i]->AddCallback(this);
    }
    // Taken from the list boxes found above, so a missing list box simply leaves its source null.
    // The pane listens to these two for row changes, which arrive in Notify; the criteria and
    // information sources below are stored without listening.
    mSquadSource = mSquadListbox != nullptr ? mSquadListbox->GetDataSource() : nullptr;
    mFriendSource = mFriendListbox != nullptr ? mFriendListbox->GetDataSource() : nullptr;
    // The qualified name calls the notification server's own Attach, whatever member of that name
    // the data source may have. ForgetWidgets uses the matching qualified Detach.
    for (UIDataSource* source : {mSquadSource, mFriendSource})
        if (source != nullptr)
            source->UINotificationServer::Attach(this);
    if (mFindListbox != nullptr)
        mFindListbox->SetVisible(true);
    mCriteriaSource = mCriteriaListbox != nullptr ? mCriteriaListbox->GetDataSource() : nullptr;
    mInfoSource = mInfoListbox != nullptr ? mInfoListbox->GetDataSource() : nullptr;
    BuildResultRows();
    // Starts on the squad tab: page 0 is made visible and pages 1 and 2 are hidden.
    SelectTab(0);
    mShowsCursor = true;
    LoadLayout();
    return true;
}

// Undoes the registrations of Attach and then clears the pointers. The order matters: once a
// pointer is null, its callback can no longer be withdrawn and the widget would keep calling the
// pane.
void HUDPlayerPane::ForgetWidgets()
{
    for (UIWidget* widget :
         {mCloseButton, mHelpButton, mPromoteButton, mKickButton, mLeaveButton, mMiniButton, mVoiceHostStart,
          mVoiceHostStop, mVoiceJoinStart, mVoiceJoinStop, mAddFriendButton, mDeleteFriendButton,
          mMonitorFriendsButton, mSearchButton, mMessageButton, mInfoButton, mCriteriaYes, mNoFriendsText})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    for (UIWidget* widget : {static_cast<UIWidget*>(mSquadListbox), static_cast<UIWidget*>(mFriendListbox),
                             static_cast<UIWidget*>(mFindListbox), static_cast<UIWidget*>(mCriteriaListbox),
                             static_cast<UIWidget*>(mInfoListbox), static_cast<UIWidget*>(mHideOn),
                             static_cast<UIWidget*>(mHideOff), static_cast<UIWidget*>(mLookingOn),
                             static_cast<UIWidget*>(mLookingOff), static_cast<UIWidget*>(mInfoTitle)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    for (int i = 0; i < 3; ++i) {
        if (mTabs[i] != nullptr)
            mTabs[i]->RemoveCallback(this);
        if (mPages[i] != nullptr)
            mPages[i]->RemoveCallback(this);
        mTabs[i] = nullptr;
        mPages[i] = nullptr;
    }
    // Must come before the source pointers are cleared below, or the sources would go on notifying
    // this pane.
    for (UIDataSource* source : {mSquadSource, mFriendSource})
        if (source != nullptr)
            source->UINotificationServer::Detach(this);
    // A dialog still open at this point loses its link to the pane, so a later press on its
    // buttons does not come back here.
    for (DialogBinding& binding : mConfirmations)
        binding.Unbind();
    mAddFriendDialog.Unbind();
    mCloseButton = mHelpButton = mPromoteButton = mKickButton = mLeaveButton = mMiniButton = nullptr;
    mVoiceHostStart = mVoiceHostStop = mVoiceJoinStart = mVoiceJoinStop = nullptr;
    mAddFriendButton = mDeleteFriendButton = mMonitorFriendsButton = mNoFriendsText = nullptr;
    mSearchButton = mMessageButton = mInfoButton = mCriteriaYes = nullptr;
    mSquadListbox = mFriendListbox = mFindListbox = mCriteriaListbox = mInfoListbox = nullptr;
    mSquadSource = mFriendSource = mCriteriaSource = mInfoSource = nullptr;
    mHideOn = mHideOff = mLookingOn = mLookingOff = nullptr;
    mInfoTitle = nullptr;
}

// The layout is saved while the page and its widgets are still attached, and the base class lets
// go of the page last. The avatar and the controlled-object event stay observed; OnHide and the
// destructor end those.
void HUDPlayerPane::Detach()
{
    if (mPage == nullptr)
        return;
    SaveLayout();
    ForgetWidgets();
    CancelSearchTimer();
    HUDWindow::Detach();
}

// Called from Detach after ForgetWidgets, so UpdateFindButtons has to cope with null find widgets.
// Without a pending timer nothing happens, not even the button update.
void HUDPlayerPane::CancelSearchTimer()
{
    if (mSearchTimer == nullptr)
        return;
    // With no scheduler to ask, the pane falls back on cancelling every event it owns, so that no
    // timer fires into it later.
    if (EventScheduler* scheduler = GetScheduler())
        scheduler->Cancel(mSearchTimer);
    else
        CancelAll();
    mSearchTimer = nullptr;
    UpdateFindButtons();
}

bool HUDPlayerPane::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    // The handle is cleared before the buttons are updated, because IsSearchPending reports a
    // pending search for as long as it is set. An event other than the search timer is ignored.
    if (event == mSearchTimer) {
        mSearchTimer = nullptr;
        UpdateFindButtons();
    }
    return true;
}

// Makes the three check boxes act as a radio group. The chosen tab stops taking input, so a second
// click cannot uncheck it. For index 1, tab 1 is checked and inert, tabs 0 and 2 are unchecked and
// clickable, and page 1 alone is visible. An index outside 0 to 2 would uncheck every tab and hide
// every page.
void HUDPlayerPane::SelectTab(int32_t index)
{
    for (int32_t j = 0; j < 3; ++j) {
        if (mTabs[j] != nullptr) {
            mTabs[j]->SetGetsInput(j != index);
            mTabs[j]->SetChecked(j == index);
        }
        if (mPages[j] != nullptr)
            mPages[j]->SetVisible(j == index);
    }
}

void HUDPlayerPane::OnCheckboxChecked(UIWidget* widget)
{
    // A tab missing from the page is null in mTabs, so a null widget must be excluded or it would
    // match that entry.
    for (int32_t i = 0; i < 3; ++i)
        if (widget != nullptr && widget == mTabs[i])
            SelectTab(i);
}

// ---- the watched avatar ----------------------------------------------------------------------------------

void HUDPlayerPane::Watch(Avatar* avatar)
{
    // Overwrites the previous avatar without withdrawing its registrations, so StopWatching has to
    // run first, as both callers do. The avatar is kept even when there are no services; the check
    // boxes then still work on it, but no events arrive.
    mAvatar = avatar;
    if (avatar == nullptr)
        return;
    if (mServices == nullptr)
        mServices = GetObjectServices();
    if (mServices == nullptr)
        return;
    mServices->StartObservingObject(this, avatar, kEventObjectDeleted);
    mServices->StartObservingObject(this, avatar, kEventSquadSearchChanged);
    mWatchingAvatar = true;
}

void HUDPlayerPane::StopWatching()
{
    // Uses the same services object that Watch registered with. mWatchingAvatar is false when
    // Watch found no services, and then there is nothing to withdraw. Calling this twice is
    // harmless, because the first call clears both the flag and the pointer.
    if (mAvatar != nullptr && mServices != nullptr && mWatchingAvatar) {
        mServices->StopObservingObject(this, mAvatar, kEventObjectDeleted);
        mServices->StopObservingObject(this, mAvatar, kEventSquadSearchChanged);
    }
    mWatchingAvatar = false;
    mAvatar = nullptr;
}

void HUDPlayerPane::OnShow(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // The pane itself and its three tab pages all report here. Showing the pane renews what it
    // observes and reads the avatar; showing a tab page refreshes that page alone.
    if (widget == mPage) {
        // Has to precede the assignment to mServices below, since the old registrations must be
        // withdrawn through the services that made them.
        StopWatching();
        // The flag prevents a second registration when the pane is shown again without a hide in
        // between. If the services are missing, it stays false and the next showing tries again.
        if (!mWatching0) {
            mServices = GetObjectServices();
            if (mServices != nullptr) {
                mServices->StartObservingEvent(this, kEventControlledObjectChanged);
                mWatching0 = true;
            }
        }
        GameObject* player = GetPlayerObject();
        if (IsAvatar(player)) {
            auto* avatar = static_cast<Avatar*>(player);
            Watch(avatar);
            SetLookingPair(avatar->mSquadSearchActive != 0);
            // Joins four bytes into a 32-bit mask, lowest byte first: 05 01 00 00 gives
            // 0x00000105, so bits 0, 2 and 8 are set. Each byte is widened to unsigned before the
            // shift, which keeps a high top byte out of the sign bit of an int.
            const auto& bytes = avatar->mServerBytes;
            mCriteria = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            // The any-certification choice overrides the mask just read. It starts out true, so
            // the mask is 0 until that choice is switched off.
            if (mAnyCertification)
                mCriteria = 0;
        }
        SetRowWidths(mSquadListbox);
        SetRowWidths(mFriendListbox);
    } else if (widget == mPages[0]) {
        ShowSquadPage();
    } else if (widget == mPages[1]) {
        ShowFriendsPage();
    } else if (widget == mPages[2]) {
        ShowFindPage();
    }
}

// Hiding a single tab page is ignored; the observations end when the whole pane is hidden.
// Clearing mWatching0 is what lets the next OnShow register again.
void HUDPlayerPane::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != mPage)
        return;
    StopWatching();
    if (mServices != nullptr && mWatching0)
        mServices->StopObservingEvent(this, kEventControlledObjectChanged);
    mWatching0 = false;
}

void HUDPlayerPane::NotifyObjectChanged(const GameObjectEvent& event)
{
    // Handled before the test against mAvatar, because this event carries the new object and would
    // be filtered out there. If the new object is no avatar, nothing is watched and mAvatar stays
    // null.
    if (event.id == kEventControlledObjectChanged) {
        // The new avatar's looking-for-squad flag is followed at once, not only from the next showing.
        StopWatching();
        if (IsAvatar(event.object)) {
            auto* avatar = static_cast<Avatar*>(event.object);
            Watch(avatar);
            SetLookingPair(avatar->mSquadSearchActive != 0);
        }
        return;
    }
    if (event.object == nullptr || event.object != mAvatar)
        return;
    // Dropping the pointer here keeps later check box clicks from reaching a deleted avatar, since
    // OnCheckboxSet returns when mAvatar is null.
    if (event.id == kEventObjectDeleted) {
        StopWatching();
    } else if (event.id == kEventSquadSearchChanged) {
        SetLookingPair(mAvatar->mSquadSearchActive != 0);
    }
}

// ---- row widths and notifications
// --------------------------------------------------------------------------

void HUDPlayerPane::SetRowWidths(UIListbox* listbox)
{
    if (listbox == nullptr || listbox->GetDataSource() == nullptr || listbox->GetRowTemplate() == nullptr)
        return;
    // Rows take their width from a "Width" property holding text, so the template's width is
    // written out as a string. Digits are plain ASCII, which makes the character-by-character
    // conversion to UIString sufficient.
    const std::string width = std::to_string(listbox->GetRowTemplate()->GetSize().x);
    const UIString wide(width.begin(), width.end());
    for (UIData* row : listbox->GetDataSource()->GetItems())
        row->SetProperty("Width", wide);
}

// Fits the rows to the list boxes after the page has been laid out. With a list box 300 wide, a
// template of 240 by 18 becomes 300 by 18.
void HUDPlayerPane::OnPagePacked(UIWidget* widget)
{
    if (widget == nullptr || widget != mPage)
        return;
    for (UIListbox* listbox : {mSquadListbox, mFriendListbox, mFindListbox}) {
        if (listbox == nullptr || listbox->GetRowTemplate() == nullptr)
            continue;
        UITemplate* row = listbox->GetRowTemplate();
        // The template must be resized before SetRowWidths, which reads the width back from it.
        // The template cache is cleared last, once the template and the rows agree.
        row->SetSize({listbox->GetWidth(), row->GetSize().y});
        SetRowWidths(listbox);
        listbox->ClearTemplateCache();
    }
}

void HUDPlayerPane::Notify(UINotificationServer* server, UIBaseObject* /*argument*/, int code)
{
    if (server == nullptr)
        return;
    if (mFriendSource != nullptr && server == static_cast<UINotificationServer*>(mFriendSource)) {
        // Adding or removing a row can shift the others, so a kept index might point at a
        // different friend. The selection is dropped before the buttons are updated, so they
        // reflect that nothing is selected.
        if ((code == 1 || code == 2) && mFriendListbox != nullptr)
            mFriendListbox->SetSelectedIndex(-1);
        // A new row does not have the list's width yet, so the widths are written again. A removal
        // leaves the remaining rows as they were.
        if (code == 1)
            SetRowWidths(mFriendListbox);
        SetNoFriendsText();
        UpdateFriendButtons();
    } else if (mSquadSource != nullptr && server == static_cast<UINotificationServer*>(mSquadSource)) {
        if ((code == 1 || code == 2) && mSquadListbox != nullptr)
            mSquadListbox->SetSelectedIndex(-1);
        if (code == 1)
            SetRowWidths(mSquadListbox);
        UpdateSquadButtons();
    }
}

// ---- events of the widgets
// ---------------------------------------------------------------------------------

void HUDPlayerPane::OnButtonPressed(UIWidget* widget)
{
    // Widgets that were not found are null members, so a null widget would match the first missing
    // button below and run its action.
    if (widget == nullptr)
        return;
    HUD* hud = GetHUD();
    SquadManager* squads = GetSquadManager();
    if (widget == mCloseButton) {
        if (hud != nullptr)
            hud->HidePlayerPane();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDPlayerPane", false);
    } else if (widget == mSearchButton) {
        BuildCriteriaRows();
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowDialogByName("AvatarSearchCriteria");
    } else if (widget == mCriteriaYes) {
        SendSearch();
    } else if (widget == mMessageButton) {
        MessageSelectedPlayer();
    } else if (widget == mInfoButton) {
        ShowSelectedPlayerInfo();
    } else if (widget == mAddFriendButton) {
        OpenAddFriendDialog();
    } else if (widget == mDeleteFriendButton) {
        ConfirmRemoveFriend();
    } else if (widget == mMonitorFriendsButton) {
        if (hud != nullptr) {
            if (hud->IsFriendsVisible())
                hud->HideFriends();
            else
                hud->ShowFriends();
        }
    } else if (widget == mPromoteButton) {
        // With true the method asks first; the OK button of that question comes back through the
        // loop at the end of this method, which calls it again with false. Kicking and leaving
        // work the same way.
        PromoteSelectedMember(true);
    } else if (widget == mKickButton) {
        KickSelectedMember(true);
    } else if (widget == mLeaveButton) {
        LeaveSquad(true);
    } else if (widget == mMiniButton) {
        if (hud != nullptr && IsInSquad())
            hud->SetSquadListVisible(true);
    } else if (widget == mVoiceHostStart || widget == mVoiceHostStop || widget == mVoiceJoinStart ||
               widget == mVoiceJoinStop) {
        // The pressed button is disabled before the request goes out, so a second press cannot
        // repeat it.
        widget->SetEnabled(false);
        if (squads == nullptr)
            return;
        if (widget == mVoiceHostStart)
            squads->HostVoice(kVoicePort);
        else if (widget == mVoiceHostStop)
            squads->KillVoiceHost();
        else if (widget == mVoiceJoinStart)
            squads->ConnectVoice();
        else
            squads->DisconnectVoice();
    } else if (widget == mAddFriendDialog.GetOK()) {
        // The text is read before the binding is released, because the input box is reached
        // through that binding. If the input is no text box, or was left empty, no friend is
        // added.
        UIString typed;
        if (auto* box = dynamic_cast<UITextbox*>(mAddFriendDialog.GetInput()))
            typed = box->GetLocalText();
        mAddFriendDialog.Unbind();
        if (!typed.empty())
            if (FriendsList* friends = GetFriendsList())
                friends->AddFriend(typed);
    } else if (widget == mAddFriendDialog.GetCancel()) {
        mAddFriendDialog.Unbind();
    } else {
        // The index is the Confirm value: 0 promote, 1 kick, 2 leave, 3 remove a friend. An OK
        // from mConfirmations[2] therefore ends in LeaveSquad(false). A new kind needs a larger
        // array and a higher loop bound as well as its own case.
        for (int kind = 0; kind < 4; ++kind) {
            DialogBinding& binding = mConfirmations[kind];
            if (!binding.IsBound())
                continue;
            if (widget == binding.GetOK()) {
                // Released before the action runs, so the finished question is no longer bound
                // while the action does its work. The return after the switch lets one press
                // settle at most one binding.
                binding.Unbind();
                switch (static_cast<Confirm>(kind)) {
                case Confirm::Promote:
                    PromoteSelectedMember(false);
                    break;
                case Confirm::Kick:
                    KickSelectedMember(false);
                    break;
                case Confirm::Leave:
                    LeaveSquad(false);
                    break;
                case Confirm::RemoveFriend: {
                    // The name comes from the row selected now, not from the moment the question
                    // was opened. If a friend row was added or removed in between, Notify has
                    // cleared the selection.
                    UIData* row = mFriendListbox != nullptr ? mFriendListbox->GetSelectedData() : nullptr;
                    UIString name;
                    if (row != nullptr && row->GetProperty("Internationalize", name) && !name.empty())
                        if (FriendsList* friends = GetFriendsList())
                            friends->RemoveFriend(name);
                    break;
                }
                }
                return;
            }
            if (widget == binding.GetCancel()) {
                binding.Unbind();
                return;
            }
        }
    }
}

void HUDPlayerPane::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr || mAvatar == nullptr)
        return;
    // On success the pair is not touched here; NotifyObjectChanged sets it when the avatar's squad
    // search event arrives.
    if (widget == mLookingOn) {
        // A refused start leaves the pair showing the flag, not the click.
        if (!StartLookingForSquad(mAvatar))
            SetLookingPair(mAvatar->mSquadSearchActive != 0);
    } else if (widget == mLookingOff) {
        mAvatar->SetSquadSearchActive(0);
        SetLookingPair(false);
    } else if (widget == mHideOn || widget == mHideOff) {
        // The cast holds because the widget has just been matched with one of two UICheckbox
        // members. The pressed box stops taking input, so another click cannot leave both boxes
        // unchecked, and its partner becomes clickable again.
        UICheckbox* pressed = static_cast<UICheckbox*>(widget);
        UICheckbox* other = widget == mHideOn ? mHideOff : mHideOn;
        pressed->SetChecked(true);
        pressed->SetGetsInput(false);
        if (other != nullptr) {
            other->SetChecked(false);
            other->SetGetsInput(true);
        }
    }
}

void HUDPlayerPane::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // In the find, friends and squad lists a new selection decides which buttons apply. In the
    // criteria list it toggles the row instead, and the pane's own changes to that selection are
    // marked by mTogglingCriteria.
    if (widget == mFindListbox)
        UpdateFindButtons();
    else if (widget == mCriteriaListbox)
        ToggleCriteriaRow();
    else if (widget == mFriendListbox)
        UpdateFriendButtons();
    else if (widget == mSquadListbox)
        UpdateSquadButtons();
}

// Shows the flag as a pair of opposite boxes in which the unchecked one alone takes clicks. With
// on true, LookingOn is checked and inert while LookingOff is unchecked and clickable. It changes
// the display and leaves the avatar's flag alone, so it can also restore the pair after a refused
// click.
void HUDPlayerPane::SetLookingPair(bool on)
{
    if (mLookingOn != nullptr) {
        mLookingOn->SetChecked(on);
        mLookingOn->SetGetsInput(!on);
    }
    if (mLookingOff != nullptr) {
        mLookingOff->SetChecked(!on);
        mLookingOff->SetGetsInput(on);
    }
}

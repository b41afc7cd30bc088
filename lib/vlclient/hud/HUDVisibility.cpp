// The HUD controller's show, hide, toggle and visibility tests of its windows.
#include "vlclient/hud/HUD.h"

#include "ui/core/UIPage.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "messages/ChatMessages.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <algorithm>

// Passes the controller's show, hide and toggle requests on to the windows it owns, which may be
// absent, so nearly every request first tests its window pointer. Two helpers carry the common
// rules: a window counts as shown only when the HUD page is visible too, and HideWithPage does
// nothing before that page exists. Methods that fill a window set its content before making it
// visible. The drop pod query at the end reads the overhead map's selection and turns it into zone
// names and whole coordinates.
bool HUD::IsShown(HUDWindow* window)
{
    return mHUDPage != nullptr && window != nullptr && mHUDPage->IsVisible() && window->IsVisible();
}

void HUD::HideWithPage(HUDWindow* window)
{
    // Callers pass the raw pointer of a window that may not exist, so null is accepted here.
    if (mHUDPage != nullptr && window != nullptr)
        window->Hide();
}

bool HUD::IsCharacterPaneVisible()
{
    return IsShown(mCharacterPane.get());
}

void HUD::HideCharacterPane()
{
    HideWithPage(mCharacterPane.get());
}

void HUD::HideStatisticsPane()
{
    HideWithPage(mStatisticsPane.get());
}

bool HUD::IsPlayerPaneVisible()
{
    return IsShown(mPlayerPane.get());
}

void HUD::HidePlayerPane()
{
    HideWithPage(mPlayerPane.get());
}

void HUD::HideOutfitPane()
{
    HideWithPage(mOutfitPane.get());
}

bool HUD::IsOutfitPaneVisible()
{
    return IsShown(mOutfitPane.get());
}

void HUD::HideOutfitCreationPane()
{
    HideWithPage(mOutfitCreationPane.get());
}

bool HUD::IsOutfitCreationPaneVisible()
{
    return IsShown(mOutfitCreationPane.get());
}

void HUD::ShowOutfitListPane()
{
    if (mHUDPage != nullptr && mOutfitListPane)
        mOutfitListPane->SetVisible(true);
}

void HUD::HideOutfitListPane()
{
    HideWithPage(mOutfitListPane.get());
}

bool HUD::IsOutfitListPaneVisible()
{
    return IsShown(mOutfitListPane.get());
}

void HUD::ShowOverheadMap()
{
    if (mHUDPage == nullptr || !mOverheadMap)
        return;
    // Order matters: the map is raised and shown first, and the windows in the loop are then
    // lifted over it. HUDWindow::SetVisible raises a window as well, so showing the map after the
    // loop would cover them again.
    mOverheadMap->BringToFront();
    mOverheadMap->SetVisible(true);
    // Later entries go over earlier ones, so the voice macro window ends up in front of its
    // siblings.
    for (HUDWindow* window :
         std::initializer_list<HUDWindow*>{static_cast<HUDWindow*>(mChat.get()), mBugReport.get(),
                                           static_cast<HUDWindow*>(mCSManagement.get()), mCSNewRequest.get(),
                                           static_cast<HUDWindow*>(mVoiceMacro.get())})
        if (window != nullptr)
            window->BringToFront();
    ShowMouseCursor();
}

void HUD::HideOverheadMap()
{
    HideWithPage(mOverheadMap.get());
}

bool HUD::IsOverheadMapVisible()
{
    return IsShown(mOverheadMap.get());
}

void HUD::HidePlayerInterfaceMenu()
{
    HideWithPage(mPlayerInterfaceMenu.get());
}

void HUD::HideRespawnMenu()
{
    HideWithPage(mRespawnMenu.get());
}

void HUD::ShowFriends()
{
    // No HUD page is asked for here, unlike in IsFriendsVisible, which reports false while that
    // page is missing or hidden.
    if (mFriends)
        mFriends->SetVisible(true);
}

void HUD::HideFriends()
{
    if (mFriends)
        mFriends->Hide();
}

bool HUD::IsFriendsVisible()
{
    return IsShown(mFriends.get());
}

void HUD::ShowBugReport()
{
    if (mBugReport)
        mBugReport->SetVisible(true);
}

void HUD::HideBugReport()
{
    if (mBugReport)
        mBugReport->Hide();
}

void HUD::ShowCSManagement()
{
    if (mCSManagement)
        mCSManagement->SetVisible(true);
}

void HUD::ShowCSNewRequest()
{
    if (mCSNewRequest)
        mCSNewRequest->SetVisible(true);
}

void HUD::ShowAlarm()
{
    if (mAlarm)
        mAlarm->SetVisible(true);
}

void HUD::HideVoiceMacro()
{
    if (mHUDPage == nullptr || !mVoiceMacro)
        return;
    mVoiceMacro->Hide();
    // The hidden window may have needed the mouse, so the input state is worked out again after
    // hiding it.
    RefreshMouseInput(false);
}

void HUD::PassVoiceMacroMessage(ChatMessage& message, const UIString& sender)
{
    // The macro is taken from the message's narrow text, and the sender goes first in the call.
    if (mHUDPage != nullptr && mVoiceMacro)
        mVoiceMacro->PlayMacro(sender, message.GetNarrowText());
}

void HUD::ShowOutfitInvitation(const UIString& playerName)
{
    if (!mOutfitInvitation)
        return;
    // Sets the name before showing, so the window never appears with the previous inviter.
    mOutfitInvitation->SetInvitation(playerName);
    mOutfitInvitation->SetVisible(true);
}

void HUD::ShowSquadInvitation(const UIString& playerName)
{
    if (!mSquadInvitation)
        return;
    mSquadInvitation->SetInvitation(playerName);
    mSquadInvitation->SetVisible(true);
}

void HUD::ShowVoiceInvitation()
{
    if (!mVoiceInvitation)
        return;
    mVoiceInvitation->SetText(Localize("@VoiceInvitation"));
    mVoiceInvitation->SetVisible(true);
}

void HUD::HideOutfitInvitation()
{
    if (mOutfitInvitation)
        mOutfitInvitation->Hide();
}

void HUD::HideSquadInvitation()
{
    if (mSquadInvitation)
        mSquadInvitation->Hide();
}

void HUD::HideVoiceInvitation()
{
    if (mVoiceInvitation)
        mVoiceInvitation->Hide();
}

bool HUD::IsVoiceInvitationVisible()
{
    return IsShown(mVoiceInvitation.get());
}

void HUD::SetSquadListVisible(bool show)
{
    if (mSquadList)
        mSquadList->SetVisible(show);
}

void HUD::SetSquadListKeyHeld(bool held)
{
    if (mSquadList)
        mSquadList->SetKeyHeld(held);
}

void HUD::CloseExclamation()
{
    if (mExclamation)
        mExclamation->Close(true);
}

void HUD::ShowExclamationText(const char* key, int32_t holdMs)
{
    if (!mExclamation || key == nullptr)
        return;
    // Closes whatever is up first, then sets the text and hold time, so that showing starts with
    // the new values. A null key has already returned and leaves the current text alone.
    mExclamation->Close(true);
    mExclamation->SetHelpText(key);
    mExclamation->SetHoldMs(holdMs);
    mExclamation->SetVisible(true);
}

void HUD::ShowSoulmark(SoulmarkMessage& message)
{
    if (mSoulMark)
        mSoulMark->ShowSoulMarks(message);
}

void HUD::ShowExclamationHelp(bool show, int32_t holdMs)
{
    UserOptions* options = UserOptions::Instance();
    // The option gates both directions: while it is off, a call with show false returns here too.
    // ShowExclamationText doesn't ask this option.
    if (!mExclamation || options == nullptr || !options->Current().exclamationHelp)
        return;
    mExclamation->SetHoldMs(holdMs);
    mExclamation->SetVisible(show);
}

void HUD::ToggleExclamationHelp()
{
    UserOptions* options = UserOptions::Instance();
    if (options == nullptr)
        return;
    // Worked out once, so the stored option and the chat line agree.
    const bool on = !options->Current().exclamationHelp;
    options->SetExclamationHelp(on);
    PrintLocalizedToChat(on ? "@ExclamationHelpDialogEnabled" : "@ExclamationHelpDialogDisabled");
}

void HUD::SetGriefWarningVisible(bool visible)
{
    // The grief warning uses the general OK dialog, so IsOKDialogVisible reports it as well.
    if (mOKDialog)
        mOKDialog->SetVisible(visible);
}

bool HUD::IsOKDialogVisible()
{
    // Tests the dialog alone; a hidden HUD page doesn't make this false, as it would through
    // IsShown.
    return mOKDialog && mOKDialog->IsVisible();
}

void HUD::SetTrainingZoneVisible(bool show)
{
    if (mTrainingZone)
        mTrainingZone->SetVisible(show);
}

void HUD::ToggleChatMinimized()
{
    // Visibility stands for "not minimised": a visible chat is minimised and a hidden one
    // restored. HUDWindow::SetMinimized ignores a request for the state it already has, so a chat
    // hidden in another way stays hidden.
    if (mChat)
        mChat->SetMinimized(mChat->IsVisible());
}

void HUD::ToggleRadarMinimized()
{
    if (mRadar)
        mRadar->SetMinimized(mRadar->IsVisible());
}

void HUD::ToggleButtonBarMinimized()
{
    // The button bar is the window held in mSoldierManagement.
    if (mSoldierManagement)
        mSoldierManagement->SetMinimized(mSoldierManagement->IsVisible());
}

void HUD::ScrollChatOutputUp()
{
    if (mChat)
        mChat->ScrollChatUp();
}

void HUD::ScrollChatOutputDown()
{
    if (mChat)
        mChat->ScrollChatDown();
}

void HUD::ScrollStatusOutputUp()
{
    if (mChat)
        mChat->ScrollStatusUp();
}

void HUD::ScrollStatusOutputDown()
{
    if (mChat)
        mChat->ScrollStatusDown();
}

void HUD::ApplyChatSettings(SetChatFilterMessage& message)
{
    if (mChat)
        mChat->ApplyChatSettings(message);
}

void HUD::SetMosquitoDetected(bool detected)
{
    if (!mMosquitoIcon)
        return;
    // Detection shows the icon at once, while its end lets the icon fade out.
    if (detected)
        mMosquitoIcon->Show();
    else
        mMosquitoIcon->FadeOut();
}

void HUD::RefreshActiveItems()
{
    if (mActiveItems)
        mActiveItems->Refresh();
}

void HUD::RefreshVehicleIcons(GameObject* removedChild)
{
    // The child being removed is handed on so that its seat can be treated as empty.
    if (mActiveItems)
        mActiveItems->UpdateVehicleIcons(removedChild);
}

void HUD::RefreshKeyLabels()
{
    // Key names appear in both the shortcut page and the holster texts, so a changed binding has
    // to refresh both.
    if (mShortcuts)
        mShortcuts->RefreshKeyLabels();
    if (mActiveItems)
        mActiveItems->UpdateHolsterTexts();
}

void HUD::CloseTransientWindows()
{
    if (mEscapeMenu)
        mEscapeMenu->CloseMessage();
    HideWithPage(mCharacterPane.get());
}

bool HUD::GetDropPodSelection(int32_t& zoneId, std::string& shortName, std::string& mapName, uint32_t& x,
                              uint32_t& y)
{
    HUDOverheadMap* map = GetOverheadMap();
    int32_t continent = 0;
    float px = 0.0f, py = 0.0f;
    // The output arguments stay untouched when there is no map or no selection.
    if (map == nullptr || !map->GetDropSelection(continent, px, py))
        return false;
    const char* zoneShortName = ZoneTable::GetShortNameById(continent);
    const char* zoneMapName = ZoneTable::GetMapNameById(continent);
    zoneId = continent;
    // A zone missing from the table gives empty names; building a std::string from a null pointer
    // is undefined.
    shortName = zoneShortName != nullptr ? zoneShortName : "";
    mapName = zoneMapName != nullptr ? zoneMapName : "";
    // Landing points lie on the map; anything else is no point.
    x = uint32_t(std::clamp(px, 0.0f, 65535.0f));
    // Clamping comes before the cast because a negative float has no defined unsigned value. A y
    // of -3.5 gives 0, 1234.9 gives 1234 and 70000 gives 65535.
    y = uint32_t(std::clamp(py, 0.0f, 65535.0f));
    return true;
}

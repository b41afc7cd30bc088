// The invitation windows' shared binding and answer.
#include "vlclient/hud/HUDInvitationWindow.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "utils/TypedTextFormat.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"

// Gives invitation windows a common page binding, message text and two-button answer. Attach binds
// the widgets and blanks the text, and FormatInvitation later fills it with a localized message
// naming a player. A press runs Accept or Decline and then closes the window. Detach and this
// destructor both release the buttons through ForgetWidgets, which nulls its pointers and so can
// run twice.
HUDInvitationWindow::~HUDInvitationWindow()
{
    ForgetWidgets();
}

bool HUDInvitationWindow::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mInvitationPage = page;
    mAcceptButton = static_cast<UIButton*>(page->GetObjectFromPath("AcceptButton", UITypeButton));
    mDeclineButton = static_cast<UIButton*>(page->GetObjectFromPath("DeclineButton", UITypeButton));
    for (UIButton* button : {mAcceptButton, mDeclineButton})
        if (button != nullptr)
            button->AddCallback(this);
    mInvitationText = static_cast<UIText*>(page->GetObjectFromPath("InvitationText", UITypeText));
    // Keeps text already in the page from showing before an invitation is formatted.
    if (mInvitationText != nullptr)
        mInvitationText->SetLocalText(UIString());
    LoadLayout();
    return true;
}

void HUDInvitationWindow::ForgetWidgets()
{
    for (UIButton* button : {mAcceptButton, mDeclineButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mAcceptButton = mDeclineButton = nullptr;
    mInvitationText = nullptr;
    mInvitationPage = nullptr;
}

void HUDInvitationWindow::Detach()
{
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDInvitationWindow::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mAcceptButton)
        Accept();
    else if (widget == mDeclineButton)
        Decline();
    else
        return;
    // Reached after an answer only, since other widgets return above. The answer runs before the
    // window closes.
    Close();
}

void HUDInvitationWindow::SetShownText(const UIString& text)
{
    if (mInvitationText != nullptr)
        mInvitationText->SetLocalText(text);
}

void HUDInvitationWindow::FormatInvitation(std::string_view key, const UIString& playerName)
{
    // Without a text widget the lookup and formatting are skipped too.
    if (mInvitationText == nullptr)
        return;
    // The localized string is itself the format, and the player's name is its one argument.
    SetShownText(FormatTypedText(Localize(key), {TextArgument(playerName)}, kMessageTextUnits - 1));
}

UIString HUDInvitationWindow::Localize(std::string_view key)
{
    // Falls back in steps: the HUD, then the global string map, and without either the key itself
    // becomes the text.
    if (HUD* hud = GetHUD())
        return hud->Localize(key);
    VorlaneStringMap* map = VorlaneStringMap::Instance();
    return map != nullptr ? map->LookupString(key) : UIString(key.begin(), key.end());
}

// The friends window's frame.
#include "vlclient/hud/HUDFriends.h"

#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

// Binds the friends page's two buttons and answers their presses. Attach registers the window as a
// callback on the buttons it finds, and both Detach and this destructor take the registrations
// back through ForgetWidgets. Cancel hides the window through the HUD, while Help opens a topic in
// the shell UI.
HUDFriends::~HUDFriends()
{
    ForgetWidgets();
}

bool HUDFriends::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mFriendsPage = page;
    mCancelButton = static_cast<UIButton*>(page->GetObjectFromPath("CancelButton", UITypeButton));
    mHelpButton = static_cast<UIButton*>(page->GetObjectFromPath("HelpButton", UITypeButton));
    for (UIButton* button : {mCancelButton, mHelpButton})
        if (button != nullptr)
            button->AddCallback(this);
    LoadLayout();
    return true;
}

void HUDFriends::ForgetWidgets()
{
    for (UIButton* button : {mCancelButton, mHelpButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    // With the pointers nulled a second call does nothing, so destruction after Detach does not
    // remove the callbacks twice.
    mCancelButton = mHelpButton = nullptr;
    mFriendsPage = nullptr;
}

void HUDFriends::Detach()
{
    SaveLayout();
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDFriends::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mCancelButton) {
        if (HUD* hud = GetHUD())
            hud->HideFriends();
    } else if (widget == mHelpButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowHelpTopic("HUDFriends", true);
    }
}

// The frame of the friends window: the page shows the friends list's data source; the window handles its
// Cancel and Help buttons.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class UIButton;

class HUDFriends : public HUDWindow {
public:
    ~HUDFriends() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnButtonPressed(UIWidget* widget) override;

private:
    void ForgetWidgets();

    UIPage* mFriendsPage = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mHelpButton = nullptr;
};

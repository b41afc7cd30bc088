// The base of the windows that ask the player to accept or decline an invitation (squad voice, squad,
// outfit): an Accept and a Decline button and the invitation's text.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <string_view>

class UIButton;
class UIText;

// A press of either button turns into the derived window's answer, and the HUD closes the window at once.
class HUDInvitationWindow : public HUDWindow {
public:
    ~HUDInvitationWindow() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnButtonPressed(UIWidget* widget) override;

    const UIText* GetInvitationText() const { return mInvitationText; }

protected:
    // The answer, and how the window is closed.
    virtual void Accept() = 0;
    virtual void Decline() = 0;
    virtual void Close() = 0;
    // The text: the key's format with the player's name for its first "%s" (shown as it is, never read as
    // a key), cut to 1,023 units; nothing without the text widget.
    void FormatInvitation(std::string_view key, const UIString& playerName);
    void SetShownText(const UIString& text);
    // The string table's text of the key: the HUD's.
    UIString Localize(std::string_view key);

private:
    void ForgetWidgets();

    UIPage* mInvitationPage = nullptr;
    UIButton* mAcceptButton = nullptr;
    UIButton* mDeclineButton = nullptr;
    UIText* mInvitationText = nullptr;
};

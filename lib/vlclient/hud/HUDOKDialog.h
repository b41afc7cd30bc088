// The HUD's message dialog: a copy of the HUD page's "OKDialog" or "OKCancelDialog", used once.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class UIButton;
class UIText;

// The HUD makes it hidden with its OK button shown; its caller fills the text and shows it. Either button
// hides it, and once hidden it hands itself back to the HUD, which deletes it on its next frame.
class HUDOKDialog : public HUDWindow {
public:
    HUDOKDialog();
    ~HUDOKDialog() override;

    // Finds "OKButton", "CancelButton" and "Text" under the page; null does nothing.
    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    UIButton* GetOKButton() const { return mOKButton; }
    UIButton* GetCancelButton() const { return mCancelButton; }
    UIText* GetText() const { return mText; }

private:
    void ForgetWidgets();

    UIButton* mOKButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIText* mText = nullptr;
};

// The HUD's message dialog: a copy of the HUD page's "OKDialog" or "OKCancelDialog", used once.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <string_view>

class UIButton;
class UIText;

// The HUD makes it hidden with its OK button shown; its caller fills the text and the callbacks and shows
// it. Either button runs its callback and hides it, and once hidden it hands itself back to the HUD, which
// deletes it on its next frame. Dialogs hidden while others are still shown step aside by 5 pixels for each
// of those, so that a stack of them stays readable as it unwinds.
class HUDOKDialog : public HUDWindow {
public:
    using Callback = void (*)(HUDOKDialog* dialog);

    HUDOKDialog();
    ~HUDOKDialog() override;

    // Finds "OKButton", "CancelButton" and "Text" under the page and loads the layout; null does nothing.
    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // Shows the key's text; a text taller than its widget grows the widget and the page by the difference.
    void SetTextKey(std::string_view key);
    void SetOKCallback(Callback callback) { mOKCallback = callback; }
    void SetCancelCallback(Callback callback) { mCancelCallback = callback; }

    UIButton* GetOKButton() const { return mOKButton; }
    UIButton* GetCancelButton() const { return mCancelButton; }
    UIText* GetText() const { return mText; }
    // How many dialogs are shown now.
    static int32_t ShownCount() { return sShown; }

private:
    void ForgetWidgets();
    void Uncount();

    UIButton* mOKButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIText* mText = nullptr;
    Callback mOKCallback = nullptr;
    Callback mCancelCallback = nullptr;
    // Whether this dialog is among the shown ones.
    bool mCounted = false;

    static int32_t sShown;
};

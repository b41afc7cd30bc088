// The binding of a pane to the UI controller's shared default dialog: the pane hears the dialog's buttons and
// text box only while the dialog it opened is shown.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIString.h"

#include <cstdint>

class UIPage;
class UIWidget;

// The shared dialog serves every pane in turn, so a pane that stayed registered on its buttons would hear
// the presses meant for the next one. The binding registers the pane on the buttons and the text box and
// itself on the dialog page, and drops every registration when the dialog hides, whatever hides it (a
// button's script, Escape, another dialog's cleanup), when another pane binds the same dialog, when it binds
// anew and when it is deleted.
class DialogBinding : public UIEventCallback {
public:
    explicit DialogBinding(UIEventCallback* pane) : mPane(pane) {}
    ~DialogBinding() override;
    DialogBinding(const DialogBinding&) = delete;
    DialogBinding& operator=(const DialogBinding&) = delete;

    // Shows the dialog of the flags (VorlaneUI::ShowDialog) with the text and binds the pane to it. False,
    // binding nothing, when no dialog was shown.
    bool Show(uint32_t flags, const UIString& text);
    // Binds the pane to a dialog already shown; any widget may be null.
    void Bind(UIPage* dialog, UIWidget* ok, UIWidget* cancel, UIWidget* input);
    void Unbind();

    bool IsBound() const { return mDialog != nullptr; }
    UIWidget* GetOK() const { return mOK; }
    UIWidget* GetCancel() const { return mCancel; }
    UIWidget* GetInput() const { return mInput; }

    void OnHide(UIWidget* widget) override;

private:
    UIEventCallback* mPane;
    UIPage* mDialog = nullptr;
    UIWidget* mOK = nullptr;
    UIWidget* mCancel = nullptr;
    UIWidget* mInput = nullptr;
};

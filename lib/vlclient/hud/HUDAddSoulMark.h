// The form that files a soul mark: a typed note of a chosen type about another player.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class UIButton;
class UIDropdownbox;
class UITextbox;
class VlComm;

// The soul mark pane hands it the target and shows it; OK sends the note reliably and closes it.
class HUDAddSoulMark : public HUDWindow {
public:
    HUDAddSoulMark();
    ~HUDAddSoulMark() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnInputModeChanged(bool keyboardWanted) override;

    void SetTarget(int32_t target) { mTarget = target; }
    int32_t GetTarget() const { return mTarget; }

protected:
    // The world client the note goes through: the UI controller's.
    virtual VlComm* GetComm();

private:
    void Submit();
    void ForgetWidgets();

    int32_t mTarget = 0;
    UIPage* mFormPage = nullptr;
    UIButton* mOkButton = nullptr;
    UIButton* mCancelButton = nullptr;
    UIButton* mCloseButton = nullptr;
    UITextbox* mText = nullptr;
    UIDropdownbox* mType = nullptr;
};

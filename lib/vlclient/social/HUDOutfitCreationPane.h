// The outfit creation pane: while the server founds an outfit, its name, the invited members and their
// answers, a live countdown of the founding time, and at the end the founding's success or failure.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class OutfitManager;
class UIText;

// Bound to the HUD page "OutfitCreationPane". The outfit manager feeds it the name, the remaining time or
// the result; the HUD's frame runs its countdown.
class HUDOutfitCreationPane : public HUDWindow {
public:
    HUDOutfitCreationPane();
    ~HUDOutfitCreationPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Showing the page has the outfit manager rebuild the creation rows and feed the pane anew.
    bool SetVisible(bool visible) override;
    void OnButtonPressed(UIWidget* widget) override;

    virtual void SetOutfitName(const UIString& name);
    // Counts down from now plus the milliseconds; Cancel is enabled.
    virtual void ShowRemainingTime(uint32_t milliseconds);
    // Ends the countdown with the success or failure text; Cancel is disabled.
    virtual void ShowResult(bool success);
    // The game's frame, in seconds: the status shows the whole seconds left while the page is shown.
    virtual void Update(float seconds);

    bool IsFinished() const { return mFinished; }

protected:
    virtual OutfitManager* GetOutfitManager();
    // The program clock in milliseconds.
    virtual uint32_t GetNow();

private:
    void ForgetWidgets();
    UIString Localize(const char* key);

    UIWidget* mCloseButton = nullptr;
    UIWidget* mHelpButton = nullptr;
    UIWidget* mOkButton = nullptr;
    UIWidget* mCancelButton = nullptr;
    UIText* mNameText = nullptr;
    UIText* mStatusText = nullptr;
    bool mFinished = false;
    int32_t mShownSeconds = -1;
    uint32_t mDeadline = 0;
};

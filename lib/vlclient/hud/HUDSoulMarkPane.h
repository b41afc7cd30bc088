// The soul mark pane: the typed notes filed about a character, as the server sends them, in one text.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class SoulmarkMessage;
class UIButton;
class UIText;

// Add hands the character to the add-soul-mark form; Close and OK hide the pane.
class HUDSoulMarkPane : public HUDWindow {
public:
    HUDSoulMarkPane();
    ~HUDSoulMarkPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // Builds the text of the message's entries and shows the pane.
    void ShowSoulMarks(const SoulmarkMessage& message);
    int32_t GetCharacterId() const { return mCharacterId; }

private:
    void ForgetWidgets();

    int32_t mCharacterId = 0;
    UIPage* mSoulMarkPage = nullptr;
    UIText* mSoulText = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mOKButton = nullptr;
    UIButton* mAddButton = nullptr;
};

// The escape menu: the game menu of recall, respawn, the options tabs, help and quit, built from the page's
// "EscapeData" entries, with the single message dialog the HUD shows its notices in.
#pragma once

#include "ui/core/UIString.h"
#include "vlclient/terminals/HUDMenuWindow.h"

#include <cstdint>

class HUDOKDialog;
class UIDataSource;
class UIPage;

class HUDEscapeMenu : public HUDMenuWindow {
public:
    // The chat command ids the menu runs: recall, respawn and quit.
    static constexpr int32_t kCommandRecall = 85;
    static constexpr int32_t kCommandRespawn = 86;
    static constexpr int32_t kCommandQuit = 100;

    HUDEscapeMenu() = default;
    ~HUDEscapeMenu() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Only messages to the window's own page reach the menu's letters.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnInputModeChanged(bool keyboardWanted) override;
    // Hides the menu, then runs the entry: 0 recall, 1 respawn (only while the world connection is up or
    // before any login connection was opened), 2 to 5 the options window on tabs 1, 2, 3 and 0, 6 help,
    // 7 quit; other numbers do nothing.
    bool OnMenuChoice(int32_t menuIndex) override;

    // Closes the menu's message dialog when one is open.
    virtual void CloseMessage();
    // Closes the message dialog shown last and shows the text in a new OK dialog.
    virtual void ShowMessage(const UIString& text);
    // The one message dialog of the process; null when none is shown.
    static HUDOKDialog* GetMessageDialog() { return sMessageDialog; }

private:
    // The first step of ShowMessage: the shown dialog loses its callbacks, hides and is forgotten.
    static void CloseMessageDialog();
    static void OnMessageDialogClosed(HUDOKDialog* dialog);
    void RunChatCommand(int32_t command);
    void ReleaseData();

    UIPage* mMenuPage = nullptr;
    UIDataSource* mMenuData = nullptr;
    Accelerators mHotkeys;

    static HUDOKDialog* sMessageDialog;
};

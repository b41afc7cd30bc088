// The escape menu.
#include "vlclient/hud/HUDEscapeMenu.h"

#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIPopupMenu.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOKDialog.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <vector>

// Builds the game menu from the page's data entries, runs the chosen entry, and shows HUD notices
// in a single OK dialog. Attach fills the data source and hotkeys and gives both to the menu;
// Detach takes them back after the base has let go. Showing the window captures the keyboard and
// hiding it releases it, and both close an open notice. The static pointer here is shared by all
// instances: ShowMessage sets it, while the dialog's callbacks or CloseMessageDialog clear it.
HUDOKDialog* HUDEscapeMenu::sMessageDialog = nullptr;

namespace {

// The options tab each options entry opens: video, sound, general, key mapping.
constexpr int32_t kOptionsTabs[] = {1, 2, 3, 0};
constexpr int32_t kFirstOptionsEntry = 2;

} // namespace

HUDEscapeMenu::~HUDEscapeMenu()
{
    SaveLayout();
    ReleaseData();
}

bool HUDEscapeMenu::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDMenuWindow::Attach(page);
    mMenuPage = page;
    auto* menu = static_cast<UIPopupMenu*>(page->GetObjectFromPath("MenuPage.Menu", UITypePopupMenu));
    if (menu != nullptr) {
        if (auto* title = static_cast<UIWidget*>(page->GetObjectFromPath("MenuPage.MenuTitle", UITypeWidget)))
            menu->SetMinimumItemWidth(title->GetWidth());
        // The page takes its width from the menu plus 32, so a menu 200 wide gives a page of 232;
        // the height is kept.
        page->SetSize({menu->GetWidth() + 32, page->GetHeight()});
    }
    // A second Attach without a Detach in between would otherwise lose the earlier data source
    // while still holding it.
    ReleaseData();
    mMenuData = new UIDataSource;
    // This Attach with a null owner is paired with the Detach in ReleaseData. Nothing here deletes
    // the source directly.
    mMenuData->Attach(static_cast<UIBaseObject*>(nullptr));
    if (UIBaseObject* entries = page->GetObjectFromPath("EscapeData", UITypeDataSource)) {
        BuildMenu(entries, mMenuData, &mHotkeys);
        SetMenu(menu, mMenuData, &mHotkeys);
    }
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    RefreshInputMode();
    SetFrameWidget(static_cast<UIWidget*>(page->GetObjectFromPath("MenuPage", UITypeWidget)));
    mNormalOpacity = 0.7f;
    mFocusFollowsPointer = true;
    mEscapeCloses = true;
    LoadLayout();
    return true;
}

void HUDEscapeMenu::Detach()
{
    SaveLayout();
    // The base lets the menu go: it shows no rows and no longer reports to the window.
    HUDMenuWindow::Detach();
    // The menu was given pointers to the hotkeys and the data source, so both must last until the
    // base Detach above is done.
    mHotkeys.clear();
    ReleaseData();
    mMenuPage = nullptr;
}

void HUDEscapeMenu::ReleaseData()
{
    if (mMenuData != nullptr)
        mMenuData->Detach(static_cast<UIBaseObject*>(nullptr));
    mMenuData = nullptr;
}

bool HUDEscapeMenu::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget == nullptr || widget != mMenuPage)
        return true;
    return HUDMenuWindow::OnMessage(widget, message);
}

void HUDEscapeMenu::OnShow(UIWidget* widget)
{
    HUDMenuWindow::OnShow(widget);
    if (widget == nullptr || widget != mMenuPage)
        return;
    mMenuPage->CenterInParent();
    CloseMessage();
    SetFocused(true, false);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
}

void HUDEscapeMenu::OnHide(UIWidget* widget)
{
    HUDMenuWindow::OnHide(widget);
    if (widget == nullptr || widget != mMenuPage)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
    CloseMessage();
}

void HUDEscapeMenu::OnInputModeChanged(bool keyboardWanted)
{
    HUDMenuWindow::OnInputModeChanged(keyboardWanted);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(keyboardWanted);
}

bool HUDEscapeMenu::OnMenuChoice(int32_t menuIndex)
{
    // The window hides for every index, even one that matches no case below.
    Hide();
    VorlaneUI* ui = VorlaneUI::Get();
    switch (menuIndex) {
    case 0:
        RunChatCommand(kCommandRecall);
        break;
    case 1: {
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        const bool connected = ui != nullptr && ui->IsConnected();
        const bool beforeLogin = game != nullptr && game->IsOffline();
        // Without a UI both flags are false and nothing is sent. With a UI but no game, only the
        // live connection counts.
        if (connected || beforeLogin)
            RunChatCommand(kCommandRespawn);
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
        // Entry 4 gives index 4 - 2 = 2 and opens tab 3; entry 5 gives index 3 and opens tab 0.
        if (ui != nullptr)
            ui->OpenOptionsWindow(kOptionsTabs[menuIndex - kFirstOptionsEntry], false);
        break;
    case 6:
        if (ui != nullptr)
            ui->ShowHelpTopic("", false);
        break;
    case 7:
        RunChatCommand(kCommandQuit);
        break;
    default:
        break;
    }
    return true;
}

void HUDEscapeMenu::RunChatCommand(int32_t command)
{
    HUD* hud = GetHUD();
    if (HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr)
        chat->ExecuteCommand(command, {});
}

void HUDEscapeMenu::OnMessageDialogClosed(HUDOKDialog* dialog)
{
    // A late callback from an older dialog must not clear the pointer to a newer one.
    if (dialog == sMessageDialog)
        sMessageDialog = nullptr;
}

void HUDEscapeMenu::CloseMessageDialog()
{
    HUDOKDialog* dialog = sMessageDialog;
    // Forgotten before Hide, so code that runs during the hiding already finds no message dialog.
    sMessageDialog = nullptr;
    if (dialog == nullptr)
        return;
    // A dialog hidden some other way has gone back to the HUD, which may have deleted it already.
    const auto& windows = HUDWindow::Windows();
    // Only the address is compared; the dialog is not dereferenced until it is found among the
    // live windows.
    if (std::find(windows.begin(), windows.end(), dialog) == windows.end())
        return;
    dialog->SetOKCallback(nullptr);
    dialog->SetCancelCallback(nullptr);
    dialog->Hide();
}

void HUDEscapeMenu::CloseMessage()
{
    CloseMessageDialog();
}

void HUDEscapeMenu::ShowMessage(const UIString& text)
{
    // The old notice goes first, even when no new dialog can be made afterwards.
    CloseMessageDialog();
    HUD* hud = GetHUD();
    HUDOKDialog* dialog = hud != nullptr ? hud->CreateOKDialog(false) : nullptr;
    if (dialog == nullptr)
        return;
    if (dialog->GetPage() == nullptr) {
        // Without a page it can never be shown, so never hides: it goes with the next frame.
        hud->ReleaseDialog(dialog);
        return;
    }
    if (UIText* widget = dialog->GetText())
        widget->SetLocalText(text);
    dialog->SetVisible(true);
    sMessageDialog = dialog;
    // Both buttons lead to the same handler, so either way of closing clears the shared pointer.
    dialog->SetOKCallback(OnMessageDialogClosed);
    dialog->SetCancelCallback(OnMessageDialogClosed);
}

// The squad list.
#include "vlclient/hud/HUDSquadList.h"

#include "game_objects/model/GameObject.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "utils/IniFile.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/SquadManager.h"

// Keeps the squad window docked to the top or bottom screen edge and decides when it shows.
// SetVisible and SetKeyHeld only set flags; UpdateVisibility turns them into the page's real
// visibility and tells the HUD that its area changed. mAtTop holds the docking side: LoadSettings
// reads it, OnWindowRectChanged works it out again after a move, and Dock applies it. The widget
// pointers live from Attach to Detach, and the methods that use them check for null.
HUDSquadList::HUDSquadList()
{
    mUseFullScreen = true;
}

HUDSquadList::~HUDSquadList()
{
    // Detach clears this pointer, so it is non-null here only when the window dies while attached;
    // the button must not keep a callback to it.
    if (mMaximizeButton != nullptr)
        mMaximizeButton->RemoveCallback(this);
}

bool HUDSquadList::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    mListPage = page;
    page->SetProperty("WantsInput", u"true");
    mRequested = page->IsVisible();
    mMaximizeButton = static_cast<UIButton*>(page->GetObjectFromPath("Maximize", UITypeButton));
    if (mMaximizeButton != nullptr)
        mMaximizeButton->AddCallback(this);
    mListbox = static_cast<UIListbox*>(page->GetObjectFromPath("SquadListbox", UITypeListbox));
    mUseFullScreen = true;
    // Runs after the listbox is bound because OnAreaChanged, which LoadSettings calls, resizes its
    // rows.
    LoadLayout();
    return true;
}

void HUDSquadList::Detach()
{
    SaveLayout();
    if (mMaximizeButton != nullptr)
        mMaximizeButton->RemoveCallback(this);
    mMaximizeButton = nullptr;
    mListbox = nullptr;
    mListPage = nullptr;
    HUDWindow::Detach();
}

bool HUDSquadList::LoadSettings(const std::string& section, IniFile& file)
{
    mAtTop = file.ReadBool(section, "bartop", mAtTop);
    OnAreaChanged();
    return true;
}

bool HUDSquadList::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteBool(section, "bartop", mAtTop);
    return true;
}

bool HUDSquadList::SetVisible(bool visible)
{
    mRequested = visible;
    return true;
}

int32_t HUDSquadList::ScreenHeight() const
{
    UIBaseObject* root = mPage != nullptr ? mPage->GetRoot() : nullptr;
    if (root == nullptr || !root->IsA(UITypePage))
        return 600;
    return static_cast<UIPage*>(root)->GetHeight();
}

void HUDSquadList::Dock()
{
    // A page 120 high on a 600 high screen sits at y 480 when docked at the bottom.
    if (mPage != nullptr)
        mPage->SetLocation(0, mAtTop ? 0 : ScreenHeight() - mPage->GetHeight());
}

void HUDSquadList::OnWindowRectChanged(UIWidget* widget, const UIRect& /*rect*/)
{
    if (widget != mPage || mPage == nullptr)
        return;
    // The page's centre picks the side. On a 600 high screen, a page 120 high dropped at y 200 has
    // its centre at 260, less than 300, and goes to the top; at y 240 the centre is 300 and it
    // goes to the bottom.
    mAtTop = mPage->GetLocation().y + mPage->GetHeight() / 2 < ScreenHeight() / 2;
    mLayoutDirty = true;
    Dock();
    if (HUD* hud = GetHUD())
        hud->UpdateArea();
}

void HUDSquadList::OnAreaChanged()
{
    if (mListbox != nullptr)
        if (UITemplate* row = mListbox->GetRowTemplate()) {
            UIPoint size = row->GetSize();
            // A tenth of the page height left after 57, with the remainder dropped: a height of
            // 257 gives 20.
            size.x = mPage != nullptr ? (mPage->GetHeight() - 57) / 10 : 70;
            row->SetSize(size);
        }
    // Only the page moves: the HUD is placing every window after fitting the screen.
    Dock();
}

void HUDSquadList::UpdateVisibility()
{
    if (mPage == nullptr || IsMinimized())
        return;
    const bool wanted = mRequested || mKeyHeld;
    if (mPage->IsVisible() == wanted)
        return;
    // The base is called by name because this class's own SetVisible would only store the request.
    HUDWindow::SetVisible(wanted);
    if (HUD* hud = GetHUD())
        hud->UpdateArea();
}

void HUDSquadList::TellMember(int32_t action)
{
    if (mPage == nullptr || !mPage->IsVisible() || action < kFirstTellAction || action > kLastTellAction)
        return;
    SquadManager* squad = GetSquadManager();
    // Action 94 asks for member 0 and action 103 for member 9.
    const ClientSquadMember* member =
        squad != nullptr ? squad->GetMember(action - kFirstTellAction) : nullptr;
    if (member == nullptr || member->GetId() == GetPlayerCharacterId() || member->GetName().empty())
        return;
    if (HUDChat* chat = GetChat())
        chat->BeginTell(member->GetName());
}

SquadManager* HUDSquadList::GetSquadManager()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

HUDChat* HUDSquadList::GetChat()
{
    HUD* hud = GetHUD();
    return hud != nullptr ? hud->GetChat() : nullptr;
}

int32_t HUDSquadList::GetPlayerCharacterId()
{
    SquadManager* squad = GetSquadManager();
    return squad != nullptr ? squad->GetPlayerCharacterId() : 0;
}

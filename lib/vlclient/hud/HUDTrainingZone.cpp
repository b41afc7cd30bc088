// The training zone window.
#include "vlclient/hud/HUDTrainingZone.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Runs a choice window from showing to closing. When its page is shown, it stops the engine
// property on the parent page, takes input and starts observing the player's avatar. A button
// press or typed digit then goes to Choose, which sends a request through the avatar's client
// object and hides the window, and the page's hide notice undoes the setup. mPlayer ties these
// steps together: OnShow sets it after registering the observer, and StopWatching uses it to
// unregister and then clears it.
constexpr int32_t kWatchedEvents[] = {kEventObjectDeleted, kEventObjectDestroyed};

// The property belongs to the page's parent, so a page without one changes nothing.
void SetRunEngine(UIPage* page, bool on)
{
    UIBaseObject* parent = page != nullptr ? page->GetParent() : nullptr;
    if (parent != nullptr)
        parent->SetProperty("RunEngine", on ? u"True" : u"False");
}

} // namespace

HUDTrainingZone::HUDTrainingZone()
{
    mShowsCursor = true;
    // With this off, HUDWindow::OnMessage doesn't hide the window on Escape.
    mEscapeCloses = false;
    mFocusFollowsPointer = true;
}

HUDTrainingZone::~HUDTrainingZone()
{
    // Ends the observation while this object still exists; the manager would otherwise keep a
    // pointer to a destroyed observer.
    StopWatching();
    SaveLayout();
}

bool HUDTrainingZone::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mSelectPage = static_cast<UIPage*>(page->GetObjectFromPath("Select", UITypePage));
    if (mSelectPage != nullptr)
        mSelectPage->SetVisible(true);
    // The two arrays run in parallel: the same index must name a button and its path.
    UIButton** buttons[] = {&mCancelButton, &mShootingButton, &mDrivingButton, &mHomeButton};
    const char* paths[] = {"Select.Cancel", "Select.Shooting", "Select.Driving", "Select.Home"};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = static_cast<UIButton*>(page->GetObjectFromPath(paths[i], UITypeButton));
        if (*buttons[i] != nullptr)
            (*buttons[i])->AddCallback(this);
    }
    mShowsCursor = true;
    mEscapeCloses = false;
    mFocusFollowsPointer = true;
    LoadLayout();
    return true;
}

void HUDTrainingZone::Detach()
{
    // Needs the bound page, because SaveLayout does nothing once HUDWindow::Detach has cleared
    // mPage.
    SaveLayout();
    for (UIButton* button : {mCancelButton, mShootingButton, mDrivingButton, mHomeButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mCancelButton = mShootingButton = mDrivingButton = mHomeButton = nullptr;
    mSelectPage = nullptr;
    StopWatching();
    HUDWindow::Detach();
}

void HUDTrainingZone::OnFocusChanged(bool focused)
{
    // HUDWindow::SetFocused calls this after its input refresh, so this setting replaces the one
    // made there.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(focused);
}

bool HUDTrainingZone::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget == mPage && mPage != nullptr && message.type == UIMessageCharacter && WantsInput()) {
        // The digits match the enum for 1 to 3, but '4' means kCancel, whose value is 0.
        switch (message.key) {
        case '1':
            Choose(kShooting);
            return false;
        case '2':
            Choose(kDriving);
            return false;
        case '3':
            Choose(kHome);
            return false;
        case '4':
            Choose(kCancel);
            return false;
        default:
            break;
        }
    }
    return HUDWindow::OnMessage(widget, message);
}

void HUDTrainingZone::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    SetRunEngine(mPage, false);
    mInputFlags = kInputWhileVisible;
    // Must follow the flag it reads, and can't be left to SetFocused, which returns early when the
    // window already has focus.
    RefreshInputMode();
    SetFocused(true, false);
    BringToFront();
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
    if (player == nullptr)
        return;
    if (HUD* hud = GetHUD())
        hud->ShowMouseCursor();
    // A repeated show would otherwise register the same observer twice.
    StopWatching();
    // If the player object is no avatar, mPlayer stays null and any choice just closes the window.
    if (player->IsKindOf(kGameObjectTypeAvatar)) {
        if (GameObjectManager* manager = GameObjectManager::Instance())
            for (int32_t id : kWatchedEvents)
                manager->StartObservingObject(this, player, id);
        mPlayer = player;
    }
}

void HUDTrainingZone::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    if (widget != mPage || mPage == nullptr)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->HideDialog();
    SetRunEngine(mPage, true);
    StopWatching();
    if (HUD* hud = GetHUD())
        hud->RefreshMouseInput(false);
}

void HUDTrainingZone::OnButtonPressed(UIWidget* widget)
{
    // A null widget would equal the pointer of a button that the page lacks and trigger its
    // choice.
    if (widget == nullptr)
        return;
    if (widget == mShootingButton)
        Choose(kShooting);
    else if (widget == mDrivingButton)
        Choose(kDriving);
    else if (widget == mHomeButton)
        Choose(kHome);
    else if (widget == mCancelButton)
        Choose(kCancel);
}

void HUDTrainingZone::Choose(int32_t choice)
{
    ClientGameObject* avatar = mPlayer != nullptr ? mPlayer->mClientObject : nullptr;
    if (avatar != nullptr) {
        // Here the choice is the zone type itself: kDriving sends 2. Home sends 0 in training mode
        // while connected and otherwise dismounts the building.
        if (choice == kShooting || choice == kDriving) {
            avatar->SendTrainingZone(choice);
        } else if (choice == kHome) {
            VorlaneUI* ui = VorlaneUI::Get();
            VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
            if (ui != nullptr && ui->IsConnected() && game != nullptr && game->IsTrainingMode())
                avatar->SendTrainingZone(0);
            else
                avatar->DismountBuilding();
        }
    }
    SetVisible(false);
}

void HUDTrainingZone::NotifyObjectChanged(const GameObjectEvent& event)
{
    // The null test keeps an event without an object from matching a null mPlayer.
    if (event.object == nullptr || event.object != mPlayer)
        return;
    if (event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted) {
        StopWatching();
        SetVisible(false);
    }
}

void HUDTrainingZone::StopWatching()
{
    // Clearing mPlayer makes a second call harmless, which matters because both closing paths and
    // OnHide come here.
    if (mPlayer != nullptr)
        if (GameObjectManager* manager = GameObjectManager::Instance())
            for (int32_t id : kWatchedEvents)
                manager->StopObservingObject(this, mPlayer, id);
    mPlayer = nullptr;
}

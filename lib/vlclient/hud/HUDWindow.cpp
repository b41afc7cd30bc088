// The HUD window base: binding to a page, showing and hiding, focus and the input mode of the HUD page.
#include "vlclient/hud/HUDWindow.h"

#include "ui/core/UIPage.h"
#include "ui/widgets/UIImage.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>

std::vector<HUDWindow*> HUDWindow::sWindows;

namespace {

UIImage* FindImage(UIWidget* frame, const char* path)
{
    return frame != nullptr ? static_cast<UIImage*>(frame->GetObjectFromPath(path, UITypeImage)) : nullptr;
}

UIPage* ParentPage(const UIPage* page)
{
    UIBaseObject* parent = page != nullptr ? page->GetParent() : nullptr;
    return parent != nullptr && parent->IsA(UITypePage) ? static_cast<UIPage*>(parent) : nullptr;
}

} // namespace

HUDWindow::HUDWindow()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        mHUD = ui->GetHud();
}

HUDWindow::~HUDWindow()
{
    if (mPage != nullptr) {
        mPage->SetVisible(false);
        mPage->RemoveCallback(this);
        mPage->Detach(nullptr);
    }
    mFrame = nullptr;
    mPage = nullptr;
    mHUD = nullptr;
    RemoveFromWindows();
}

void HUDWindow::RemoveFromWindows()
{
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), this), sWindows.end());
}

HUD* HUDWindow::GetHUD()
{
    // Asked every time while the UI controller exists: its HUD goes before its windows at shutdown.
    if (VorlaneUI* ui = VorlaneUI::Get())
        mHUD = ui->GetHud();
    return mHUD;
}

bool HUDWindow::Attach(UIPage* page)
{
    if (page != nullptr) {
        sWindows.push_back(this);
        mPage = page;
        mFrame = page;
        mPageName = page->GetName();
        page->Attach(nullptr);
        page->AddCallback(this);
        page->GetPropertyBoolean("resizable", mResizable);
        page->GetPropertyBoolean("movable", mMovable);
        mBackground = FindImage(page, "Background");
        if (mBackground == nullptr)
            mBackground = FindImage(page, "Background.Background");
        mTitle = FindImage(page, "Title");
    }
    mInFocusChange = true;
    mFocused = false;
    SetFocused(true, false);
    mInFocusChange = false;
    return true;
}

void HUDWindow::Detach()
{
    if (mPage != nullptr) {
        mPage->SetVisible(false);
        mPage->RemoveCallback(this);
        // The window's reference may be the page's last.
        UIPage* page = mPage;
        mPage = nullptr;
        page->Detach(nullptr);
    }
    mFrame = nullptr;
    mPage = nullptr;
    mBackground = mTitle = nullptr;
    mHUD = nullptr;
}

bool HUDWindow::SetVisible(bool visible)
{
    if (mPage == nullptr)
        return true;
    mPage->SetVisible(visible);
    if (visible) {
        BringToFront();
    } else {
        SetFocused(false, false);
        if (HUD* hud = GetHUD())
            hud->RefreshMouseInput(false);
    }
    RefreshInputMode();
    return true;
}

bool HUDWindow::IsVisible() const
{
    return mPage != nullptr && mPage->IsVisible();
}

bool HUDWindow::WantsInput() const
{
    return ((mInputFlags & kInputWhileVisible) != 0 && IsVisible()) ||
           ((mInputFlags & kInputWhileFocused) != 0 && mFocused);
}

void HUDWindow::BringToFront()
{
    if (UIPage* parent = ParentPage(mPage))
        parent->MoveChild(mPage, UIMoveToFront);
}

void HUDWindow::SetBackgroundOpacity(float opacity)
{
    if (mBackground != nullptr)
        mBackground->SetOpacity(opacity);
}

void HUDWindow::SetHighlighted(bool on)
{
    SetBackgroundOpacity(on ? mHoverOpacity : mNormalOpacity);
}

void HUDWindow::SetFocused(bool focused, bool releaseMouse)
{
    HUD* hud = GetHUD();
    if (hud == nullptr || mPage == nullptr || focused == mFocused)
        return;
    mFocused = focused;
    SetHighlighted(focused);
    if (focused) {
        if (mActivateTitle && mTitle != nullptr)
            mTitle->SetActivated(true);
        if (UIPage* parent = ParentPage(mPage); parent != nullptr && !mPage->IsFocused())
            parent->SetFocusChild(mPage);
        RemoveFromWindows();
        sWindows.insert(sWindows.begin(), this);
    } else if (mActivateTitle && mTitle != nullptr) {
        mTitle->SetActivated(false);
    }
    if (releaseMouse)
        hud->RefreshMouseInput(true);
    else
        RefreshInputMode();
    OnFocusChanged(focused);
}

void HUDWindow::SetFocusedGuarded(bool focused)
{
    mInFocusChange = true;
    SetFocused(focused, false);
    mInFocusChange = false;
}

void HUDWindow::OnGainFocus(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr || mInFocusChange)
        return;
    SetFocusedGuarded(true);
    LogWrite(LOG_ERROR, "HUDWindow", "OnGainFocus", "Name=%s", mPageName.c_str());
}

void HUDWindow::OnLoseFocus(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr || mInFocusChange)
        return;
    SetFocusedGuarded(false);
    LogWrite(LOG_ERROR, "HUDWindow", "OnLoseFocus", "Name=%s", mPageName.c_str());
}

void HUDWindow::OnMouseEnter(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr)
        return;
    SetBackgroundOpacity(mHoverOpacity);
    if (mFocusFollowsPointer)
        SetFocusedGuarded(true);
}

void HUDWindow::OnMouseLeave(UIWidget* widget)
{
    if (widget != mPage || mPage == nullptr)
        return;
    SetBackgroundOpacity(mNormalOpacity);
    if (mFocusFollowsPointer)
        SetFocusedGuarded(false);
}

bool HUDWindow::OnMessage(UIWidget* /*widget*/, const UIMessage& /*message*/)
{
    return true;
}

void HUDWindow::RefreshInputMode()
{
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    if (hudPage == nullptr)
        return;
    bool cursor = hud->IsCursorShown() || (IsVisible() && mShowsCursor);
    bool keyboard = mInputFlags != 0;
    if ((mInputFlags & kInputWhileFocused) != 0 && !mFocused)
        keyboard = false;
    if ((mInputFlags & kInputWhileVisible) != 0 && !IsVisible())
        keyboard = false;
    if (!(keyboard && cursor)) {
        std::stable_partition(sWindows.begin(), sWindows.end(), [](HUDWindow* w) { return w->mFocused; });
        const std::vector<HUDWindow*> windows = sWindows;
        for (HUDWindow* window : windows) {
            if (window == this || !window->IsVisible())
                continue;
            if (window->WantsInput()) {
                keyboard = cursor = true;
                if (UIPage* parent = ParentPage(window->mPage))
                    parent->SetFocusChild(window->mPage);
                break;
            }
            if (window->mShowsCursor)
                cursor = true;
        }
    }
    if (cursor) {
        hudPage->SetProperty("ShowCursor", u"True");
        hudPage->SetProperty("WantsInput", keyboard ? u"True" : u"Mouse");
    } else {
        hudPage->SetProperty("WantsInput", keyboard ? u"Keyboard" : u"False");
        hudPage->SetProperty("ShowCursor", u"False");
    }
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(keyboard);
    OnInputModeChanged(keyboard);
}

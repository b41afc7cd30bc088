// The respawn menu.
#include "vlclient/hud/HUDRespawnMenu.h"

#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>

HUDRespawnMenu::~HUDRespawnMenu()
{
    SaveLayout();
}

bool HUDRespawnMenu::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    // Without a page there are no widgets to bind; the base class has been told all the same.
    if (page == nullptr)
        return true;
    mReleaseProgress =
        static_cast<UIProgressbar*>(page->GetObjectFromPath("Release.ReleaseProgress", UITypeProgressbar));
    mReleaseButton = static_cast<UIButton*>(page->GetObjectFromPath("Release.OK", UITypeButton));
    if (mReleaseButton != nullptr)
        mReleaseButton->AddCallback(this);
    mInputFlags = 0;
    RefreshInputMode();
    mShowsCursor = true;
    SetFrameWidget(page);
    mNormalOpacity = 0.7f;
    mFocusFollowsPointer = true;
    LoadLayout();
    return true;
}

void HUDRespawnMenu::Detach()
{
    SaveLayout();
    if (mReleaseButton != nullptr)
        mReleaseButton->RemoveCallback(this);
    mReleaseButton = nullptr;
    mReleaseProgress = nullptr;
    HUDWindow::Detach();
}

void HUDRespawnMenu::OnShow(UIWidget* widget)
{
    HUDWindow::OnShow(widget);
    // Zero makes the next Tick record the time alone, so the time spent hidden is not taken off
    // the countdown.
    if (widget == mPage && mPage != nullptr)
        mLastTick = 0;
}

void HUDRespawnMenu::SetCountdown(int32_t totalMs, int32_t remainingMs)
{
    // The span is fixed first because it is the upper limit for what remains: (0, 500) gives a
    // span of 1 and 1 left.
    mTotal = std::max(totalMs, 1);
    mRemaining = std::clamp(remainingMs, 0, mTotal);
}

void HUDRespawnMenu::Tick(uint32_t now)
{
    if (mLastTick != 0 && mPage != nullptr && mPage->IsVisible()) {
        // Unsigned subtraction gives the right interval even when the millisecond counter wraps
        // past its maximum.
        const uint32_t elapsed = now - mLastTick;
        if (mReleaseProgress != nullptr)
            mReleaseProgress->SetProgress(static_cast<float>(mRemaining) / static_cast<float>(mTotal));
        // Compared before subtracting so the rest stops at 0: with 30 left and 50 elapsed it
        // becomes 0, not -20.
        mRemaining =
            elapsed >= static_cast<uint32_t>(mRemaining) ? 0 : mRemaining - static_cast<int32_t>(elapsed);
        if (mReleaseButton != nullptr)
            mReleaseButton->SetVisible(mRemaining > 0);
    }
    mLastTick = now;
}

void HUDRespawnMenu::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || widget != mReleaseButton)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr)
        game->RequestRelease();
    // Ends the countdown at once; the next counted tick then hides the button, which prevents a
    // second request.
    mRemaining = 0;
}

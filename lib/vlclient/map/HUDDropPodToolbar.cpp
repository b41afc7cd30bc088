// The drop-pod launch bar: the launch button's state, the blinking light and the launch.
#include "vlclient/map/HUDDropPodToolbar.h"

#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/map/HUDOverheadMap.h"

HUDDropPodToolbar::HUDDropPodToolbar(HUDOverheadMap* owner) : mOwner(owner)
{
    mHoverOpacity = 0.8f;
    mNormalOpacity = 0.8f;
}

HUDDropPodToolbar::~HUDDropPodToolbar()
{
    // Takes the launch button's callback off before this object dies, so the button isn't left
    // with a pointer to it.
    Forget();
}

bool HUDDropPodToolbar::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    if (page == nullptr)
        return true;
    mLaunchButton = static_cast<UIButton*>(page->GetObjectFromPath("DroppodLaunchButton", UIButton::TypeId));
    mFlash = static_cast<UIImage*>(page->GetObjectFromPath("Flash", UIImage::TypeId));
    if (mLaunchButton != nullptr)
        mLaunchButton->AddCallback(this);
    if (mFlash != nullptr)
        mFlash->SetVisible(false);
    LoadLayout();
    return true;
}

void HUDDropPodToolbar::Forget()
{
    if (mLaunchButton != nullptr)
        mLaunchButton->RemoveCallback(this);
    mLaunchButton = nullptr;
    mFlash = nullptr;
}

void HUDDropPodToolbar::Detach()
{
    SaveLayout();
    Forget();
    HUDWindow::Detach();
}

void HUDDropPodToolbar::Refresh()
{
    if (mLaunchButton != nullptr && mOwner != nullptr)
        mLaunchButton->SetEnabled(mOwner->IsDropPointChosen());
}

void HUDDropPodToolbar::Update(uint32_t now)
{
    // The first call only seeds both timers, so the first blink is measured from a real time and
    // not from zero.
    if (mLastUpdate == 0 && mLastBlink == 0) {
        mLastUpdate = mLastBlink = now;
        return;
    }
    if (mPage != nullptr && mPage->IsVisible() && mFlash != nullptr) {
        if (mLaunchButton != nullptr && mLaunchButton->IsEnabled()) {
            // Unsigned subtraction stays right when the clock wraps. After a blink at 1000, a call
            // at 1350 gives 350 and changes nothing; one at 1351 flips the light.
            if (now - mLastBlink > kBlinkMs) {
                mFlash->SetVisible(!mFlash->IsVisible());
                mLastBlink = now;
            }
        } else {
            // mLastBlink stays as it was, so a button enabled again after more than kBlinkMs
            // lights up on the next update.
            mFlash->SetVisible(false);
        }
    }
    mLastUpdate = now;
}

void HUDDropPodToolbar::OnButtonPressed(UIWidget* widget)
{
    // The null test comes first because a missing launch button is null too and would otherwise
    // match a null widget.
    if (widget == nullptr || widget != mLaunchButton || mOwner == nullptr)
        return;
    mOwner->LaunchDropPod();
}

// The rank popup: binding its widgets, the empire's logos, the text and the timed hide.
#include "vlclient/hud/HUDRankPopup.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/game/VorlaneGame.h"

#include <cmath>

namespace {

// Looked up from the root; the lookup folds letter case, so "Mini_logo" finds them too.
constexpr const char* kLogoStyles[] = {"/Icons.HUD.Mini_Logo_TR", "/Icons.HUD.Mini_Logo_NC",
                                       "/Icons.HUD.Mini_Logo_VS"};

// The lookup is given T's own type id, which the static_cast relies on. A null parent or a failed
// lookup gives null, so callers check the widget.
template <class T> T* Find(UIBaseObject* parent, const char* path)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

} // namespace

HUDRankPopup::~HUDRankPopup()
{
    // A pending hide event refers to mHideTimer, a member of this popup, so it must not outlive
    // it.
    CancelHide();
}

EventScheduler* HUDRankPopup::GetScheduler()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetScheduler() : nullptr;
}

bool HUDRankPopup::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    mPopupPage = page;
    mLeftIcon = Find<UIImage>(page, "LeftIcon");
    mRightIcon = Find<UIImage>(page, "RightIcon");
    mText = Find<UIText>(page, "Text");
    // Both opacities are equal, so highlighting the window does not change how it looks.
    mHoverOpacity = kOpacity;
    mNormalOpacity = kOpacity;
    SetHighlighted(false);
    return true;
}

void HUDRankPopup::Detach()
{
    CancelHide();
    mLeftIcon = nullptr;
    mRightIcon = nullptr;
    mText = nullptr;
    mPopupPage = nullptr;
    HUDWindow::Detach();
}

void HUDRankPopup::CancelHide()
{
    // Uses the scheduler the timer itself reports; the pointer is cleared even when there is none.
    if (mHideEvent != nullptr)
        if (EventScheduler* scheduler = mHideTimer.GetScheduler())
            scheduler->Cancel(mHideEvent);
    mHideEvent = nullptr;
}

void HUDRankPopup::Show(const UIString& text, int32_t empire, float seconds)
{
    // Otherwise the hide of an earlier call would cut the new text short.
    CancelHide();
    // The range check guards the index into the three logo styles.
    if (mLeftIcon != nullptr && mRightIcon != nullptr && empire >= 0 && empire <= 2)
        if (auto* style = Find<UIImageStyle>(mPopupPage, kLogoStyles[empire])) {
            mLeftIcon->SetStyle(style);
            mRightIcon->SetStyle(style);
        }
    if (mText != nullptr)
        mText->SetText(text);
    SetVisible(true);
    // The delay is in milliseconds: 10.0 seconds become 10000.
    if (EventScheduler* scheduler = GetScheduler())
        mHideEvent = scheduler->Schedule(0, static_cast<uint32_t>(std::lround(seconds * 1000.0f)), 0, 0,
                                         nullptr, &mHideTimer);
}

bool HUDRankPopup::HideTimer::OnEvent(uint32_t, ScheduledEvent*)
{
    // The event has already fired, so it is forgotten first and a later CancelHide does not cancel
    // it again.
    mPopup.mHideEvent = nullptr;
    mPopup.Hide();
    return true;
}

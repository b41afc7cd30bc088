// The grief indicator: accumulating points, the lock countdown, its icon and text, and its fades.
#include "vlclient/hud/HUDGriefIndicator.h"

#include "ui/core/UIEffectors.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "utils/TypedTextFormat.h"

namespace {

// Turns grief points and lock time into one icon, one text and a timed fade. AddGrief and
// SetLockTime change the state, redraw, fade in and set the hold, which Update then runs down
// until the fade-out starts. A running lock takes precedence: points stay at zero and the
// countdown is shown. Without a page from Init, nothing is drawn.
constexpr const char* kLockIcon = "grief_weapons_lock_icon";
constexpr const char* kEmpireLogos[] = {"small_tr_logo", "small_nc_logo", "small_vs_logo"};
constexpr const char* kNoIcon = "";

// T::TypeId drives both the lookup and the cast, so the two cannot disagree.
template <class T> T* Find(UIBaseObject* parent, const char* path)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

} // namespace

bool HUDGriefIndicator::Init(UIPage* hudPage)
{
    mPage = Find<UIPage>(hudPage, "GriefIndicator");
    if (mPage == nullptr)
        return false;
    mIcon = Find<UIImage>(mPage, "GriefIcon");
    mText = Find<UIText>(mPage, "Text");
    mPage->SetOpacity(0.0f);
    mPage->SetVisible(true);
    return true;
}

void HUDGriefIndicator::AddGrief(float points)
{
    if (mPage == nullptr)
        return;
    // Opacity 0 means the last sum has faded out. 5 points and then 3 while still visible show +8,
    // but 3 after the fade show +3.
    if (mLockSeconds > 0)
        mGrief = 0.0f;
    else if (mPage->GetOpacity() == 0.0f)
        mGrief = points;
    else
        mGrief += points;
    Redraw();
    FadeIn();
    mHoldTime = kHoldSeconds;
}

void HUDGriefIndicator::SetLockTime(int32_t seconds)
{
    if (mPage == nullptr || seconds == mLockSeconds)
        return;
    const bool wasLocked = mLockSeconds > 0;
    mLockSeconds = seconds;
    // The lock has just ended. Points were held at zero during it, so Redraw empties the text and
    // icon, and the tiny hold lets the fade-out start almost at once.
    if (wasLocked && seconds < 1) {
        Redraw();
        FadeIn();
        mHoldTime = kLockEndHoldSeconds;
        return;
    }
    if (seconds > 0)
        mGrief = 0.0f;
    Redraw();
    FadeIn();
    mHoldTime = kHoldSeconds;
}

void HUDGriefIndicator::SetEmpire(int32_t empire)
{
    if (empire == mEmpire)
        return;
    mEmpire = empire;
    if (mPage != nullptr)
        Redraw();
}

void HUDGriefIndicator::Update(float seconds)
{
    // A spent hold stays at or below zero, so FadeOut starts once per hold and not on every frame.
    if (mPage == nullptr || mHoldTime <= 0.0f)
        return;
    mHoldTime -= seconds;
    if (mHoldTime <= 0.0f)
        FadeOut();
}

void HUDGriefIndicator::Redraw()
{
    const char* icon = kNoIcon;
    UIString text;
    if (mLockSeconds > 0) {
        icon = kLockIcon;
        // 125 seconds give 02:05.
        AppendTypedText(text, u"%02d:%02d", {mLockSeconds / 60, mLockSeconds % 60}, kTextUnits);
    } else if (mGrief > 0.0f) {
        icon = mEmpire >= 0 && mEmpire <= 2 ? kEmpireLogos[mEmpire] : kNoIcon;
        AppendTypedText(text, u"+%.0f", {mGrief}, kTextUnits);
    }
    if (mText != nullptr)
        mText->SetLocalText(text);
    // Compares pointers, not characters, which works because icon is always one of the constants
    // above. mShownIcon starts null, so the first redraw sets the resource even for no icon.
    if (mIcon != nullptr && icon != mShownIcon) {
        mIcon->SetProperty("SourceResource", UINarrowToWide(icon));
        mShownIcon = icon;
    }
}

void HUDGriefIndicator::FadeIn()
{
    // Cancelling first keeps a running fade-out from pulling the opacity down again. A page at
    // opacity 0 jumps straight to 1; a partly visible one is animated.
    UIManager* manager = UIManager::Existing();
    if (manager != nullptr)
        manager->CancelEffectors(mPage);
    if (mPage->GetOpacity() > 0.0f && manager != nullptr)
        manager->ExecuteEffector(new UIOpacityEffector(1.0f, kFadeInSpeed), mPage);
    else
        mPage->SetOpacity(1.0f);
}

void HUDGriefIndicator::FadeOut()
{
    UIManager* manager = UIManager::Existing();
    if (manager == nullptr) {
        mPage->SetOpacity(0.0f);
        return;
    }
    manager->CancelEffectors(mPage);
    manager->ExecuteEffector(new UIOpacityEffector(0.0f, kFadeOutSpeed), mPage);
}

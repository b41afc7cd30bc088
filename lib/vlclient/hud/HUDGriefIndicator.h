// The grief indicator: the grief points just earned beside the empire's logo, or the remaining weapons-lock
// time beside a lock icon, fading in on every change and out a few seconds later.
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <cstdint>

class UIImage;
class UIPage;
class UIText;

class HUDGriefIndicator {
public:
    static constexpr float kHoldSeconds = 3.0f;
    static constexpr float kLockEndHoldSeconds = 0.01f;
    static constexpr float kFadeInSpeed = 5.0f;
    static constexpr float kFadeOutSpeed = 1.0f;
    static constexpr size_t kTextUnits = 32;

    virtual ~HUDGriefIndicator() = default;

    // Binds the HUD page's "GriefIndicator" with its "GriefIcon" and "Text" and shows it fully transparent;
    // false without the page, which disables the indicator.
    virtual bool Init(UIPage* hudPage);
    // The game's frame, in seconds: the hold runs down and then the indicator fades out.
    virtual void Update(float seconds);
    // The player's grief points rose by points: added up while the indicator is visible.
    virtual void AddGrief(float points);
    // The remaining weapons-lock time in whole seconds (0: not locked).
    virtual void SetLockTime(int32_t seconds);
    // The player's empire (0, 1, 2), which picks the logo.
    virtual void SetEmpire(int32_t empire);

    float GetGrief() const { return mGrief; }
    float GetHoldTime() const { return mHoldTime; }

private:
    void Redraw();
    void FadeIn();
    void FadeOut();

    UIPage* mPage = nullptr;
    UIImage* mIcon = nullptr;
    UIText* mText = nullptr;
    float mGrief = 0.0f;
    float mHoldTime = 0.0f;
    int32_t mLockSeconds = 0;
    const char* mShownIcon = nullptr;
    int32_t mEmpire = -1;
};

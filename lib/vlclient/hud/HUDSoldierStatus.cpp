// The soldier status window.
#include "vlclient/hud/HUDSoldierStatus.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/TypedTextFormat.h"

namespace {

// Both path tables follow the order of the Entry enum, because one index picks the bar, the text,
// the value and the maximum.
constexpr const char* kBarPaths[3] = {"/HUD.ActiveItems.SoldierStatus.Health",
                                      "/HUD.ActiveItems.SoldierStatus.Armor",
                                      "/HUD.ActiveItems.SoldierStatus.Stamina"};
constexpr const char* kTextPaths[3] = {"/HUD.ActiveItems.SoldierStatus.HealthText",
                                       "/HUD.ActiveItems.SoldierStatus.ArmorText",
                                       "/HUD.ActiveItems.SoldierStatus.StaminaText"};
constexpr size_t kStatusTextUnits = 256;

} // namespace

HUDSoldierStatus::~HUDSoldierStatus()
{
    HUDWindow::SaveLayout();
    ForgetWidgets();
}

bool HUDSoldierStatus::Attach(UIPage* page)
{
    mStatusPage = page;
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    for (int i = 0; i < 3; ++i) {
        mBars[i] = static_cast<UIProgressbar*>(page->GetObjectFromPath(kBarPaths[i], UITypeProgressbar));
        mTexts[i] = static_cast<UIText*>(page->GetObjectFromPath(kTextPaths[i], UITypeText));
    }
    mHoverOpacity = 0.8f;
    mNormalOpacity = 0.6f;
    mUseFullScreen = true;
    mNoAutoPlace = true;
    LoadLayout();
    return true;
}

void HUDSoldierStatus::Detach()
{
    // Saved while the page is still bound; the base's Detach comes last.
    SaveLayout();
    ForgetWidgets();
    // The base lets the page go: bound again, the window holds it once, not twice.
    HUDWindow::Detach();
}

void HUDSoldierStatus::ForgetWidgets()
{
    mBars.fill(nullptr);
    mTexts.fill(nullptr);
    // The maxima go to 0, not back to their initial 100, so after a Detach a bar stays empty until
    // SetMaximum is called again.
    mMaximum.fill(0);
    mValue.fill(0);
}

void HUDSoldierStatus::SetValue(int32_t index, int32_t value)
{
    if (!InRange(index))
        return;
    // The value is stored even when the bar or text is missing, so GetValue does not depend on the
    // page.
    mValue[index] = value;
    const int32_t maximum = mMaximum[index];
    // The division is done in floats, as 75 of 150 would be 0 in integers instead of 0.5. The
    // ratio is not clamped here: 120 of 100 is passed on as 1.2.
    if (mBars[index] != nullptr)
        mBars[index]->SetProgress(maximum != 0 ? static_cast<float>(value) / static_cast<float>(maximum)
                                               : 0.0f);
    if (mTexts[index] != nullptr)
        mTexts[index]->SetLocalText(FormatTypedText(u"%d/%d", {value, maximum}, kStatusTextUnits));
}

void HUDSoldierStatus::SetMaximum(int32_t index, int32_t maximum)
{
    if (!InRange(index))
        return;
    mMaximum[index] = maximum;
    // Setting the stored value again redraws both widgets: with a value of 50, raising the maximum
    // from 100 to 200 moves the bar from 0.5 to 0.25 and the text to "50/200".
    SetValue(index, mValue[index]);
}

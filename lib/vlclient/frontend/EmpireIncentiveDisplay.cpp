// The empire incentive panel.
#include "vlclient/frontend/EmpireIncentiveDisplay.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/game/VorlaneGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The NC label's path differs in letter case from the other two; pages are written with it.
constexpr const char* kIncentivePaths[3] = {"EmpireIncentives.TRIncentive", "EmpireIncentives.NCINcentive",
                                            "EmpireIncentives.VSIncentive"};
// In the same empire order as the labels, since one index selects the label, text, bar and game
// values together.
constexpr const char* kTextPaths[3] = {"EmpireIncentives.XP_TR", "EmpireIncentives.XP_NC",
                                       "EmpireIncentives.XP_VS"};
constexpr const char* kBarPaths[3] = {"EmpireIncentives.TRProgress", "EmpireIncentives.NCProgress",
                                      "EmpireIncentives.VSProgress"};

// Widens one byte to one character, which suits the plain ASCII built here. The unsigned cast
// keeps bytes above 127 from being sign-extended. The text must not be null.
UIString Widen(const char* text)
{
    UIString out;
    for (const char* c = text; *c != '\0'; ++c)
        out.push_back(static_cast<unsigned char>(*c));
    return out;
}

} // namespace

void EmpireIncentiveDisplay::Attach(UIPage* page)
{
    // Drops the previous page's elements first, so a null page leaves the panel empty instead of
    // pointing at old widgets.
    Detach();
    if (page == nullptr)
        return;
    for (int e = 0; e < 3; ++e) {
        m_incentiveButtons[e] =
            static_cast<UIButton*>(page->GetObjectFromPath(kIncentivePaths[e], UITypeButton));
        m_populationTexts[e] = static_cast<UIText*>(page->GetObjectFromPath(kTextPaths[e], UITypeText));
        m_populationBars[e] =
            static_cast<UIProgressbar*>(page->GetObjectFromPath(kBarPaths[e], UITypeProgressbar));
    }
}

// The stored population percentages are kept; only the element pointers are cleared.
void EmpireIncentiveDisplay::Detach()
{
    for (int e = 0; e < 3; ++e) {
        m_incentiveButtons[e] = nullptr;
        m_populationTexts[e] = nullptr;
        m_populationBars[e] = nullptr;
    }
}

int32_t EmpireIncentiveDisplay::ToPercent(float fraction)
{
    // Clamped before rounding: converting an out-of-range float to int is undefined.
    const double percent = static_cast<double>(fraction) * 100.0;
    // Must come before the clamp, which would let NaN through to the integer conversion.
    if (std::isnan(percent))
        return 0;
    // Both limits are exact in double; float could not hold 2147483647. Infinities end up at a
    // limit.
    const double held = std::clamp(percent, -2147483648.0, 2147483647.0);
    // Under the default rounding mode 0.125 gives 12.5 and then 12, while 0.375 gives 37.5 and
    // then 38.
    return static_cast<int32_t>(std::nearbyint(held));
}

UIString EmpireIncentiveDisplay::IncentiveText(int32_t experience, int32_t hitPoints)
{
    char buffer[64];
    // Hit points are tested first because their form also shows experience, even at zero: 0 and 5
    // give "EXP +0%, HP +5%". Values that rounded to zero count as none.
    if (hitPoints != 0)
        std::snprintf(buffer, sizeof buffer, "EXP %+d%%, HP %+d%%", experience, hitPoints);
    else if (experience != 0)
        std::snprintf(buffer, sizeof buffer, "EXP %+d%%", experience);
    else
        return u"@EmpireIncentives_None";
    return Widen(buffer);
}

void EmpireIncentiveDisplay::Update(VorlaneGame* game, bool limitPercent)
{
    for (int e = 0; e < 3; ++e) {
        const VorlaneGame::EmpireIncentives values =
            game != nullptr ? game->GetEmpireIncentives(e) : VorlaneGame::EmpireIncentives{};
        if (m_incentiveButtons[e] != nullptr)
            m_incentiveButtons[e]->SetText(
                IncentiveText(ToPercent(values.experience), ToPercent(values.hitPoints)));
        // Text and bar are refreshed as a pair. If either is missing, the stored percentage keeps
        // its earlier value too.
        if (m_populationTexts[e] == nullptr || m_populationBars[e] == nullptr)
            continue;
        int32_t percent = ToPercent(values.population);
        if (limitPercent)
            percent = std::clamp(percent, 0, 100);
        m_populationPercent[e] = percent;
        // The bar gets twice the fraction: 50 percent becomes 1.0 and 100 percent becomes 2.0.
        m_populationBars[e]->SetProgress(static_cast<float>(percent) * 0.01f * 2.0f);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d%%", percent);
        m_populationTexts[e]->SetText(Widen(buffer));
    }
}

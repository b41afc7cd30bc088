// The per-empire incentive panel that the front-end pages share: incentive labels, population texts and bars.
#pragma once

#include "utils/UIString.h"

#include <cstdint>

class UIButton;
class UIPage;
class UIProgressbar;
class UIText;
class VorlaneGame;

class EmpireIncentiveDisplay {
public:
    // Finds the panel's elements under "EmpireIncentives" of the page; missing ones are skipped.
    void Attach(UIPage* page);
    void Detach();
    // Refreshes the panel from the game's values; with limitPercent the population percentage is held to
    // 0..100 before it is stored, shown and turned into the bar value.
    void Update(VorlaneGame* game, bool limitPercent);

    // The label text of incentives in whole percent: "EXP %+d%%, HP %+d%%", "EXP %+d%%" or the "none" key.
    static UIString IncentiveText(int32_t experience, int32_t hitPoints);
    // A fraction in whole percent, halfway to even; NaN gives 0 and the value is held inside int32_t.
    static int32_t ToPercent(float fraction);

    int32_t GetPopulationPercent(int32_t empire) const { return m_populationPercent[empire]; }

private:
    UIButton* m_incentiveButtons[3] = {};
    UIText* m_populationTexts[3] = {};
    UIProgressbar* m_populationBars[3] = {};
    int32_t m_populationPercent[3] = {};
};

// The soldier status window: health, armour and stamina as bars with value-over-maximum texts.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <array>
#include <cstdint>

class UIProgressbar;
class UIText;

// The HUD makes it, binds it to "ActiveItems.SoldierStatus" and feeds it; the active items bar lays it out.
class HUDSoldierStatus : public HUDWindow {
public:
    // The entries of the three arrays.
    enum Entry : int32_t { kHealth = 0, kArmor = 1, kStamina = 2 };

    HUDSoldierStatus() = default;
    ~HUDSoldierStatus() override;

    // Binds the page and finds the bars and texts by their paths from the root.
    bool Attach(UIPage* page) override;
    // Saves the layout and forgets the widgets and values; the page stays bound.
    void Detach() override;

    // An entry's value: its bar shows value over maximum (empty while the maximum is 0), its text "%d/%d".
    virtual void SetValue(int32_t index, int32_t value);
    virtual void SetMaximum(int32_t index, int32_t maximum);
    int32_t GetValue(int32_t index) const { return InRange(index) ? mValue[index] : 0; }
    int32_t GetMaximum(int32_t index) const { return InRange(index) ? mMaximum[index] : 0; }

private:
    static bool InRange(int32_t index) { return index >= 0 && index < 3; }
    void ForgetWidgets();

    UIPage* mStatusPage = nullptr;
    std::array<UIProgressbar*, 3> mBars{};
    std::array<int32_t, 3> mMaximum{100, 100, 100};
    std::array<int32_t, 3> mValue{};
    std::array<UIText*, 3> mTexts{};
};

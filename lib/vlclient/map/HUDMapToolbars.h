// The overhead map's folding tool pages: the layer filter toggles, the navigation buttons, the battle-plan
// drawing tools, the commander's filters and waypoint toggle, and the legend.
#pragma once

#include "vlclient/map/HUDMapPage.h"

#include <array>
#include <cstdint>
#include <vector>

class HUDOverheadMap;
class UIButton;
class UICheckbox;
class UIWidget;

// Each page finds its controls under "MainPage" and again under "FlippedPage" and treats the two copies
// alike. A control the page enables gets the enabled colour, one it disables the disabled colour.
class HUDMapToolPage : public HUDMapPage {
public:
    explicit HUDMapToolPage(HUDOverheadMap* owner) : mOwner(owner) {}
    ~HUDMapToolPage() override;
    void Detach() override;
    void Update(uint32_t /*now*/) override {}

protected:
    // Both copies of a control by its name under the two bodies; missing ones are skipped.
    template <class T> std::vector<T*> FindBoth(const char* name);
    void Register(const std::vector<UIWidget*>& widgets);
    // Enabled and coloured by the test.
    static void SetUsable(UIWidget* widget, bool usable);
    void ForgetControls();

    HUDOverheadMap* mOwner;
    std::vector<UIWidget*> mControls;
};

class HUDMapFilterToolbar final : public HUDMapToolPage {
public:
    using HUDMapToolPage::HUDMapToolPage;
    bool Attach(UIPage* page) override;
    void Refresh() override;
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnCheckboxUnchecked(UIWidget* widget) override;

private:
    struct Toggle {
        UICheckbox* box;
        int32_t bit;
        int32_t test;
    };
    void Changed(UIWidget* widget, bool checked);
    std::vector<Toggle> mToggles;
    // Set while Refresh writes the boxes: their callbacks are not the player's.
    bool mRefreshing = false;
};

class HUDMapNavigationToolbar final : public HUDMapToolPage {
public:
    using HUDMapToolPage::HUDMapToolPage;
    bool Attach(UIPage* page) override;
    void Refresh() override;
    void OnButtonPressed(UIWidget* widget) override;

private:
    enum Button { kCenter, kContinent, kGlobal, kFindWaypoint, kZoomIn, kZoomOut, kButtonCount };
    std::array<std::vector<UIButton*>, kButtonCount> mButtons;
    int32_t ButtonOf(UIWidget* widget) const;
};

class HUDBattlePlanToolbar final : public HUDMapToolPage {
public:
    static constexpr int32_t kColorCount = 8;
    using HUDMapToolPage::HUDMapToolPage;
    bool Attach(UIPage* page) override;
    void Refresh() override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;

private:
    std::array<std::vector<UICheckbox*>, kColorCount> mColors;
    // Draw, erase and text: tools 1, 2 and 3.
    std::array<std::vector<UICheckbox*>, 3> mTools;
    std::vector<UIButton*> mClearAll;
};

class HUDCommanderToolbar final : public HUDMapToolPage {
public:
    using HUDMapToolPage::HUDMapToolPage;
    bool Attach(UIPage* page) override;
    void Refresh() override;
    void OnCheckboxSet(UIWidget* widget) override;

private:
    std::vector<UICheckbox*> mEnemy;
    std::vector<UICheckbox*> mFriendly;
    std::vector<UICheckbox*> mAddWaypoint;
};

// The legend has no controls of its own: only the folding and pinning of its page.
class HUDMapLegend final : public HUDMapToolPage {
public:
    using HUDMapToolPage::HUDMapToolPage;
    bool Attach(UIPage* page) override;
};

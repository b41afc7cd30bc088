// The minimise bar: the HUD window of the page "Minimize", holding a restore button per minimised window.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <vector>

class UIButton;

// The markup gives the bar its buttons "Help", "Inventory" and "Trade": a window is shown in the bar by the
// button named like its page. The bar docks to the screen edge nearest its centre and lays its shown buttons
// out in a row (top, bottom) or a column (left, right); it hides while it shows no button.
class HUDMinimizeBar : public HUDWindow {
public:
    // Dock sides, as zones.
    static constexpr int kDockTop = 1;
    static constexpr int kDockRight = 3;
    static constexpr int kDockBottom = 5;
    static constexpr int kDockLeft = 7;

    HUDMinimizeBar() = default;
    ~HUDMinimizeBar() override;

    // UIEventCallback: a button restores its window.
    void OnButtonPressed(UIWidget* widget) override;
    // HUDWindow: a user move of the bar docks it again.
    void OnWindowRectChanged(UIWidget* widget, const UIRect& rect) override;
    bool Attach(UIPage* page) override;
    void Detach() override;

    // Shows the window's button; false (nothing shown) when the bar has no button named like its page. A
    // window already listed stays listed once.
    bool AddMinimized(HUDWindow* window);
    // Hides the window's button; a window not listed, or null, changes nothing but the layout.
    void RemoveMinimized(HUDWindow* window);

    int GetDockSide() const { return m_dockSide; }
    const std::vector<HUDWindow*>& GetMinimized() const { return m_minimized; }

private:
    UIButton* FindButton(const std::string& name) const;
    void Layout();

    std::vector<UIButton*> m_buttons;
    std::vector<HUDWindow*> m_minimized;
    int m_dockSide = kDockLeft;
};

// The minimise bar: restore buttons of minimised windows, docked to the nearest screen edge.
#include "vlclient/hud/HUDMinimizeBar.h"

#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"

#include <algorithm>

namespace {

// Layout of the buttons, in UI units.
constexpr int32_t kFirstX = 19;
// The y of each button in a row, and of the first one in a column.
constexpr int32_t kFirstY = 12;
constexpr int32_t kGap = 4;
// Added to a button's height for the page height of a row; kColumnExtraWidth does the same for the
// width of a column.
constexpr int32_t kRowExtraHeight = 30;
constexpr int32_t kColumnExtraWidth = 38;
constexpr int32_t kColumnBottom = 18;

} // namespace

// The buttons hold this object as their callback, so it is taken off them before it goes away.
// After a Detach the list is empty and nothing is left to do.
HUDMinimizeBar::~HUDMinimizeBar()
{
    for (UIButton* button : m_buttons)
        button->RemoveCallback(this);
    m_buttons.clear();
    m_minimized.clear();
}

bool HUDMinimizeBar::Attach(UIPage* page)
{
    m_buttons.clear();
    m_minimized.clear();
    HUDWindow::Attach(page);
    for (const char* name : {"Help", "Inventory", "Trade"}) {
        auto* button =
            page != nullptr ? static_cast<UIButton*>(page->GetObjectFromPath(name, UITypeButton)) : nullptr;
        // A button the page does not have is passed over; AddMinimized then returns false for the
        // window of that name.
        if (button == nullptr)
            continue;
        button->AddCallback(this);
        button->SetVisible(false);
        m_buttons.push_back(button);
    }
    if (page != nullptr) {
        const UIPoint at = page->GetLocation();
        // Runs the docking rule once on the page's present rectangle, as if it had just been moved
        // there, so the bar starts on a side that fits its place.
        OnWindowRectChanged(page, {at.x, at.y, at.x + page->GetWidth(), at.y + page->GetHeight()});
    }
    LoadLayout();
    mEscapeCloses = false;
    return true;
}

void HUDMinimizeBar::Detach()
{
    // Saved first, while the page is still attached.
    SaveLayout();
    for (UIButton* button : m_buttons)
        button->RemoveCallback(this);
    m_buttons.clear();
    m_minimized.clear();
    HUDWindow::Detach();
}

UIButton* HUDMinimizeBar::FindButton(const std::string& name) const
{
    for (UIButton* button : m_buttons)
        if (button->GetName() == name)
            return button;
    return nullptr;
}

// The button is looked up before the window is listed, so a window without one does not get into
// the list. New windows go to the end, which makes the order of minimising the order of the
// buttons.
bool HUDMinimizeBar::AddMinimized(HUDWindow* window)
{
    UIButton* button = window != nullptr ? FindButton(window->GetPageName()) : nullptr;
    if (button == nullptr)
        return false;
    if (std::find(m_minimized.begin(), m_minimized.end(), window) == m_minimized.end())
        m_minimized.push_back(window);
    button->SetVisible(true);
    Layout();
    return true;
}

void HUDMinimizeBar::RemoveMinimized(HUDWindow* window)
{
    if (window == nullptr)
        return;
    const auto at = std::find(m_minimized.begin(), m_minimized.end(), window);
    if (at != m_minimized.end())
        m_minimized.erase(at);
    if (UIButton* button = FindButton(window->GetPageName()))
        button->SetVisible(false);
    // Comes after the entry is gone and the button hidden, so that the remaining buttons close the
    // gap and an empty bar hides.
    Layout();
}

void HUDMinimizeBar::OnButtonPressed(UIWidget* widget)
{
    // The cast pointer is only compared here, not used; a widget that is not one of the bar's
    // buttons ends the call.
    if (widget == nullptr ||
        std::find(m_buttons.begin(), m_buttons.end(), static_cast<UIButton*>(widget)) == m_buttons.end())
        return;
    auto* button = static_cast<UIButton*>(widget);
    // Restoring takes the window off the list: the walk is over a copy.
    const std::vector<HUDWindow*> minimized = m_minimized;
    for (HUDWindow* window : minimized)
        if (window->GetPageName() == button->GetName()) {
            window->SetMinimized(false);
            break;
        }
    // Layout skips hidden buttons, so this one takes no place even if its window were still
    // listed.
    button->SetVisible(false);
    Layout();
}

// Picks a dock side from the distances between the centre of the bar and the edges of the root
// widget. On a 1024 x 768 root, a bar spanning x 0 to 100 and y 300 to 400 has left 50, top 350,
// right 974 and bottom 418, and docks left.
void HUDMinimizeBar::OnWindowRectChanged(UIWidget* widget, const UIRect& rect)
{
    UIPage* page = GetPage();
    if (widget == nullptr || widget != page)
        return;
    const UIBaseObject* rootObject = page->GetRoot();
    // The root supplies the screen size, so it has to be a widget other than the bar's own page.
    if (rootObject == nullptr || rootObject == page || !rootObject->IsA(UITypeWidget))
        return;
    const auto* root = static_cast<const UIWidget*>(rootObject);
    const int32_t left = rect.left + rect.Width() / 2;
    const int32_t top = rect.top + rect.Height() / 2;
    const int32_t right = root->GetWidth() - left;
    const int32_t bottom = root->GetHeight() - top;
    int side = 0;
    if (left < top && left < bottom && m_dockSide != kDockLeft)
        side = kDockLeft;
    else if (top < left && top < right && m_dockSide != kDockTop)
        side = kDockTop;
    else if (right < top && right < bottom && m_dockSide != kDockRight)
        side = kDockRight;
    else if (bottom < left && bottom < right && m_dockSide != kDockBottom)
        side = kDockBottom;
    // No new side: the bar is already docked there, or the distances tie, as the comparisons are
    // strict. The present side and layout stay.
    if (side == 0)
        return;
    m_dockSide = side;
    Layout();
}

// Places the shown buttons from the first margin on and fits the page around them. Two 32 x 32
// buttons in a row sit at x 19 and 55 and leave x at 91, so the page is 91 + 19 = 110 wide and 32
// + 30 = 62 high.
void HUDMinimizeBar::Layout()
{
    UIPage* page = GetPage();
    if (page == nullptr)
        return;
    const bool row = m_dockSide == kDockTop || m_dockSide == kDockBottom;
    int32_t x = kFirstX;
    int32_t y = kFirstY;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    bool placed = false;
    // Windows are the outer loop, so the buttons follow the order of minimising and not that of
    // the markup.
    for (const HUDWindow* window : m_minimized)
        for (UIButton* button : m_buttons) {
            if (button->GetName() != window->GetPageName() || !button->IsVisible())
                continue;
            placed = true;
            if (row) {
                button->SetLocation(x, kFirstY);
                x += button->GetWidth() + kGap;
                // Overwritten by each button, so the last one placed decides the height; a
                // column's width works the same way.
                lastHeight = button->GetHeight() + kRowExtraHeight;
            } else {
                button->SetLocation(kFirstX, y);
                y += button->GetHeight() + kGap;
                lastWidth = button->GetWidth() + kColumnExtraWidth;
            }
        }
    // The size with no button placed is that of the margins alone: 19 + 19 = 38 along a row, 12 +
    // 18 = 30 down a column. The page is then hidden.
    if (!placed)
        page->SetSize(row ? UIPoint{38, 12} : UIPoint{19, 30});
    else
        page->SetSize(row ? UIPoint{x + kFirstX, lastHeight} : UIPoint{lastWidth, y + kColumnBottom});
    page->SetVisible(placed);
}

// The empire logo picker.
#include "vlclient/frontend/EmpireLogoPicker.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"

#include <string>

namespace {

// Connects the logo buttons, glow images and description of a page to the carousel that moves the
// logos. Press selects an empire and may start a turn, during which the logo and rotate buttons
// are disabled; Tick advances the turn and enables them again when it ends. Attach has to come
// first to find the widgets, and Arrange then sets the starting order. The empire index 0 to 2 is
// shared by these tags, the widget arrays and the carousel.
constexpr const char* kEmpireTags[3] = {"TR", "NC", "VS"};

// The cast is unchecked, so the type id passed in must belong to the Widget type. A null page
// gives null for any path.
template <class Widget> Widget* FindChild(UIPage* page, const std::string& path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

UIString Key(const std::string& key)
{
    return UIString(key.begin(), key.end());
}

} // namespace

void EmpireLogoPicker::Attach(UIPage* page, UIEventCallback* callback)
{
    // Removes the callback from the buttons of an earlier page before their pointers are replaced,
    // so attaching twice does not register it twice.
    Detach(callback);
    UIPage* logoPages[3] = {};
    for (int e = 0; e < 3; ++e) {
        const std::string base = std::string("Logos.") + kEmpireTags[e];
        logoPages[e] = FindChild<UIPage>(page, base, UITypePage);
        m_logoButtons[e] = FindChild<UIButton>(page, base + ".Button", UITypeButton);
        m_logoImages[e] = FindChild<UIImage>(page, base + ".Logo", UITypeImage);
        m_glowImages[e] = FindChild<UIImage>(page, base + ".Glow", UITypeImage);
    }
    m_carousel.SetLogoPages(logoPages[0], logoPages[1], logoPages[2]);
    m_rotateLeftButton = FindChild<UIButton>(page, "RotateLeft", UITypeButton);
    m_rotateRightButton = FindChild<UIButton>(page, "RotateRight", UITypeButton);
    m_descriptionText = FindChild<UIText>(page, "EmpireDescription.EmpireText", UITypeText);
    m_descriptionHeading = FindChild<UIButton>(page, "EmpireDescription.Heading", UITypeButton);
    for (UIButton* button :
         {m_rotateLeftButton, m_rotateRightButton, m_logoButtons[0], m_logoButtons[1], m_logoButtons[2]})
        if (button != nullptr && callback != nullptr)
            button->AddCallback(callback);
    if (m_descriptionHeading != nullptr)
        m_descriptionHeading->SetEnabled(false);
}

// Needs the callback given to Attach, and the buttons must still exist, because the callback is
// removed from them before the pointers are cleared. With a null callback the buttons are
// forgotten but stay registered.
void EmpireLogoPicker::Detach(UIEventCallback* callback)
{
    for (UIButton* button :
         {m_rotateLeftButton, m_rotateRightButton, m_logoButtons[0], m_logoButtons[1], m_logoButtons[2]})
        if (button != nullptr && callback != nullptr)
            button->RemoveCallback(callback);
    for (int e = 0; e < 3; ++e) {
        m_logoButtons[e] = nullptr;
        m_logoImages[e] = m_glowImages[e] = nullptr;
    }
    m_carousel.SetLogoPages(nullptr, nullptr, nullptr);
    m_rotateLeftButton = m_rotateRightButton = nullptr;
    m_descriptionText = nullptr;
    m_descriptionHeading = nullptr;
    m_selected = -1;
}

int32_t EmpireLogoPicker::LogoOf(UIWidget* widget) const
{
    for (int32_t e = 0; e < 3; ++e)
        if (widget != nullptr && widget == m_logoButtons[e])
            return e;
    return -1;
}

void EmpireLogoPicker::SetButtonsEnabled(bool enabled)
{
    for (UIButton* button :
         {m_logoButtons[0], m_logoButtons[1], m_logoButtons[2], m_rotateLeftButton, m_rotateRightButton})
        if (button != nullptr)
            button->SetEnabled(enabled);
}

// An index of -1 clears the selection: the plain logos show, the glows hide, and the texts use the
// keys numbered 0. Empire 0 uses the keys numbered 1.
void EmpireLogoPicker::Select(int32_t empire)
{
    m_selected = empire;
    for (int32_t e = 0; e < 3; ++e) {
        if (m_logoImages[e] != nullptr)
            m_logoImages[e]->SetVisible(e != empire);
        if (m_glowImages[e] != nullptr)
            m_glowImages[e]->SetVisible(e == empire);
    }
    const std::string number = std::to_string(empire + 1);
    if (m_descriptionText != nullptr) {
        m_descriptionText->SetText(Key("@Empire" + number + "Description"));
        // Starts the new text at its top, whatever the scroll position of the previous one.
        m_descriptionText->SetScrollLocation({0, 0});
    }
    if (m_descriptionHeading != nullptr)
        m_descriptionHeading->SetText(Key("@Empire" + number));
}

bool EmpireLogoPicker::Press(int32_t empire)
{
    if (empire == m_selected) {
        Select(-1);
        return false;
    }
    Select(empire);
    // The buttons are disabled only if a turn really starts. For a logo already in front no end
    // would be reported, and nothing in Tick would enable them again.
    if (m_carousel.StartTurnToFront(empire))
        SetButtonsEnabled(false);
    return true;
}

// The left button picks the logo at 118, which turns forward, and the right button the one at 59,
// which turns backward. True means that the widget was a rotate button, even if no logo stood at
// that place.
bool EmpireLogoPicker::Rotate(UIWidget* button)
{
    if (button == nullptr || (button != m_rotateLeftButton && button != m_rotateRightButton))
        return false;
    const int32_t at = m_carousel.EmpireAt(button == m_rotateLeftButton ? EmpireCarousel::kBackRight
                                                                        : EmpireCarousel::kBackLeft);
    if (at >= 0 && m_logoButtons[at] != nullptr)
        m_logoButtons[at]->Press();
    return true;
}

void EmpireLogoPicker::OnMouseEnter(UIWidget* widget)
{
    const int32_t e = LogoOf(widget);
    if (e >= 0 && m_glowImages[e] != nullptr)
        m_glowImages[e]->SetVisible(true);
}

void EmpireLogoPicker::OnMouseLeave(UIWidget* widget)
{
    const int32_t e = LogoOf(widget);
    // The selected logo keeps its glow when the mouse leaves.
    if (e >= 0 && m_glowImages[e] != nullptr)
        m_glowImages[e]->SetVisible(e == m_selected);
}

void EmpireLogoPicker::Arrange(int32_t tr, int32_t nc, int32_t vs)
{
    // Restarted so that time passed before this call is not made up as steps of a later turn.
    m_carousel.RestartClock();
    m_carousel.ArrangeByPopulation(tr, nc, vs);
    // The carousel stands after arranging, so this step moves nothing along the path and just
    // places the pages.
    m_carousel.Step();
    // Arranging can cut off a turn, whose end Tick would then not report, so the buttons are
    // enabled here.
    SetButtonsEnabled(true);
}

void EmpireLogoPicker::Tick(uint32_t milliseconds)
{
    if (m_carousel.Tick(milliseconds))
        SetButtonsEnabled(true);
}

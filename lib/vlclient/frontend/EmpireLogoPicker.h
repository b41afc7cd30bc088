// The empire logos of the empire pages, online and offline: the three logos on their carousel with their
// glows, the rotate buttons, the chosen empire and its description.
#pragma once

#include "vlclient/frontend/EmpireCarousel.h"

#include <cstdint>

class UIButton;
class UIEventCallback;
class UIImage;
class UIPage;
class UIText;
class UIWidget;

class EmpireLogoPicker {
public:
    // Finds "Logos.TR/NC/VS" with their "Button", "Logo" and "Glow", "RotateLeft", "RotateRight" and
    // "EmpireDescription.EmpireText" and ".Heading" under the page (missing ones are skipped), registers the
    // callback on the buttons and disables the heading (a label).
    void Attach(UIPage* page, UIEventCallback* callback);
    // Unregisters the callback and forgets everything; nothing is chosen.
    void Detach(UIEventCallback* callback);

    // The chosen empire (-1 none): its logo gives way to its glow, the description and heading show the texts
    // of "@Empire%dDescription" and "@Empire%d" with the empire + 1.
    void Select(int32_t empire);
    int32_t GetSelected() const { return m_selected; }
    // A press of a logo: the chosen one again clears the choice; another is chosen and, from the back, turned
    // to the front with the logo and rotate buttons disabled until the turn ends. False when the press
    // cleared the choice.
    bool Press(int32_t empire);
    // A rotate button presses the logo standing at the back on its side; false for another widget.
    bool Rotate(UIWidget* button);
    // The logo button's empire, or -1.
    int32_t LogoOf(UIWidget* widget) const;
    // Glows follow the pointer over a logo, and stay on the chosen one.
    void OnMouseEnter(UIWidget* widget);
    void OnMouseLeave(UIWidget* widget);
    void SetButtonsEnabled(bool enabled);

    // Arranges the logos by three values (the smallest in front), places them and enables the buttons; the
    // next Tick only starts the clock.
    void Arrange(int32_t tr, int32_t nc, int32_t vs);
    // A frame of a turn; the buttons come back when it ends.
    void Tick(uint32_t milliseconds);
    const EmpireCarousel& GetCarousel() const { return m_carousel; }

private:
    UIButton* m_logoButtons[3] = {};
    UIImage* m_logoImages[3] = {};
    UIImage* m_glowImages[3] = {};
    UIButton* m_rotateLeftButton = nullptr;
    UIButton* m_rotateRightButton = nullptr;
    UIText* m_descriptionText = nullptr;
    UIButton* m_descriptionHeading = nullptr;
    EmpireCarousel m_carousel;
    int32_t m_selected = -1;
};

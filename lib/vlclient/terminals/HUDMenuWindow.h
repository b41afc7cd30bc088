// The base of the HUD windows that show a popup menu built from a template page and answer keyboard
// accelerators: each entry's "&" letter is shown in colour and chooses the entry when typed.
#pragma once

#include "ui/core/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <map>

class UIDataSource;
class UIPopupMenu;

class HUDMenuWindow : public HUDWindow {
public:
    // Lower-case character to menu index.
    using Accelerators = std::map<char16_t, int32_t>;

    // The inline colour codes around an accelerator letter: the letter's colour and the rest's.
    static const UIString kAcceleratorColor;
    static const UIString kTextColor;

    HUDMenuWindow() = default;
    ~HUDMenuWindow() override;

    // A menu entry was chosen, by mouse or by key; true when it was taken.
    virtual bool OnMenuChoice(int32_t menuIndex) = 0;

    // Remembers the menu, its rows and the accelerator map (owned by the subclass) and gives the menu the
    // rows.
    void SetMenu(UIPopupMenu* menu, UIDataSource* source, Accelerators* accelerators);
    // Appends a row to the source for every child of the template page: a copy of the child, its text
    // localised and its accelerator letter coloured and entered in the map (a later entry takes the letter
    // from an earlier one). Children without a menu index keep their text as it is.
    static void BuildMenu(const UIBaseObject* templatePage, UIDataSource* source, Accelerators* accelerators);

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnPopupMenuItemSelected(UIWidget* widget) override;
    // A typed accelerator chooses its entry and is consumed.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

protected:
    UIPopupMenu* mMenu = nullptr;
    UIDataSource* mSource = nullptr;
    Accelerators* mAccelerators = nullptr;

private:
    void ReleaseMenu();
};

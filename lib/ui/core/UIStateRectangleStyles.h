// The eight rectangle styles of a widget's or widget style's states, their properties and the choice of one
// for a widget's present state.
#pragma once

#include "ui/core/UIBaseObject.h"

#include <array>

class UIRectangleStyle;
class UIWidget;

class UIStateRectangleStyles {
public:
    // Slot order; the property names are "RStyleDefault" and so on.
    enum Index : int {
        Default = 0,
        Disabled = 1,
        Selected = 2,
        MouseOver = 3,
        MouseOverSelected = 4,
        Activated = 5,
        MouseOverActivated = 6,
        DisabledActivated = 7,
        Count = 8,
    };

    UIStateRectangleStyles() = default;
    UIStateRectangleStyles(const UIStateRectangleStyles&) = delete;
    UIStateRectangleStyles& operator=(const UIStateRectangleStyles&) = delete;
    // Detaches every entry.
    ~UIStateRectangleStyles();

    // 0 to 7 for the eight names (ASCII case ignored), 8 for any other.
    static int GetStyleIndex(std::string_view name);
    static const char* GetStyleName(int index);

    // False for another name. Otherwise the value is resolved from the owner as a path to a rectangle style:
    // found, it fills the slot; the empty text clears the slot; a text that names nothing gives false and
    // changes nothing, so that the owner keeps it as a dynamic property until Link.
    bool SetRectangleStyleProperty(const UIBaseObject& owner, std::string_view name, const UIString& value);
    // The slot's reference as the owner names it; false for an empty slot or another name.
    bool GetRectangleStyleProperty(const UIBaseObject& owner, std::string_view name, UIString& value) const;
    // The same by slot index; false for an index outside 0..7.
    bool SetRectangleStyleAt(const UIBaseObject& owner, int index, const UIString& value);
    bool GetRectangleStyleAt(const UIBaseObject& owner, int index, UIString& value) const;
    static void AddRectangleStylePropertyNames(UIPropertyNameSet& names);

    UIRectangleStyle* GetStyle(int index) const;
    // Attaches the new style and detaches the old one; ignored out of range.
    void SetStyle(int index, UIRectangleStyle* style);

    // The style for the widget's state from this set; when this set yields nothing, the fallback set's pick
    // by the same rules (possibly null).
    UIRectangleStyle* SelectRectangleStyle(const UIWidget& widget,
                                           const UIStateRectangleStyles* fallback = nullptr) const;

private:
    std::array<UIRectangleStyle*, Count> m_styles{};
};

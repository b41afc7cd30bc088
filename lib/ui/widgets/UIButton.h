// The push button: a localisable label drawn through its button style, a press by mouse or Space, default
// and cancel roles that pages trigger with Enter and Escape, three sounds and the event "OnPress". Its text
// colour is stored and reported only: the label's colour comes from the style.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UILabeledWidget.h"

#include <cstdint>

class UIButton : public UILabeledWidget {
public:
    static constexpr int TypeId = UITypeButton;

    // The button's own flag byte.
    enum ButtonFlag : uint8_t {
        // A mouse press is in progress; tells a Space release apart from a mouse gesture.
        FlagMousePressed = 0x02,
        FlagDefaultButton = 0x04,
        FlagCancelButton = 0x08,
        // Set by menus for their items: presses are ignored and any button's release over the item fires.
        FlagMenuItemMode = 0x10,
    };

    // Opaque background (the widget default hides background and state frame).
    UIButton();

    bool IsA(int typeId) const override { return typeId == TypeId || UILabeledWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Button"; }
    UIBaseObject* NewInstance() const override { return new UIButton; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // A button never takes the keyboard focus itself.
    bool CanFocus() const override { return false; }
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    UIButtonStyle* GetStyle() const { return m_style.Get(); }
    void SetStyle(UIButtonStyle* style) { m_style.Set(style); }
    int32_t GetTextMaxLines() const { return m_textMaxLines; }
    void SetTextMaxLines(int32_t lines) { m_textMaxLines = lines; }

    bool IsDefaultButton() const { return HasButtonFlag(FlagDefaultButton); }
    bool IsCancelButton() const { return HasButtonFlag(FlagCancelButton); }
    bool IsMenuItemMode() const { return HasButtonFlag(FlagMenuItemMode); }
    bool IsPressed() const { return HasButtonFlag(FlagMousePressed); }
    void SetIsDefaultButton(bool on) { SetButtonFlag(FlagDefaultButton, on); }
    void SetIsCancelButton(bool on) { SetButtonFlag(FlagCancelButton, on); }
    void SetMenuItemMode(bool on) { SetButtonFlag(FlagMenuItemMode, on); }
    void SetPressed(bool on) { SetButtonFlag(FlagMousePressed, on); }

    // The press action: when enabled, fires "OnPress" and plays the release sound.
    void Press();
    // The label's size as one line in the text style of the present state (hover ranks before focus here);
    // false without a style or text style.
    bool GetTextExtent(UIPoint& size) const;

    // Each the button's own sound property, else its style's.
    void PlayPressSound() { PlayStateSound("PressSound"); }
    void PlayReleaseSound() { PlayStateSound("ReleaseSound"); }
    void PlayMouseOverSound() { PlayStateSound("MouseOverSound"); }

    // The label look drawn for the widget's flags: disabled, else focused or activated, else hovered, else
    // normal.
    int GetLabelState() const;

private:
    bool HasButtonFlag(uint8_t flag) const { return (m_buttonFlags & flag) != 0; }
    void SetButtonFlag(uint8_t flag, bool on);
    // A mouse button went up over a pressed button (or a menu item).
    bool Release();

    UIObjectRef<UIButtonStyle> m_style{this};
    int32_t m_textMaxLines = 1;
    uint8_t m_buttonFlags = 0;
};

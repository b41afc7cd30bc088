// A two-state control with a label: a press toggles it (a radio box refuses to be unchecked by the user);
// the checked state is mirrored in the widget's activated flag, which selects the box's look.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UICheckboxStyle.h"
#include "ui/widgets/UILabeledWidget.h"

class UICheckbox : public UILabeledWidget {
public:
    static constexpr int TypeId = UITypeCheckbox;

    UICheckbox() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UILabeledWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Checkbox"; }
    UIBaseObject* NewInstance() const override { return new UICheckbox; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Checked" changes the state and the look silently: no events, sounds or notifications.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool CanFocus() const override { return false; }
    // Toggles on Space and on any button press; consumes every message that reaches it.
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    bool IsChecked() const { return m_checked; }
    // A program change: nothing when the state is already so; else toggles without sounds or "OnPress".
    void SetChecked(bool checked);
    // Flips the state: the sound (by user only), "OnSet" or "OnUnset", the activated flag, the "Checked"
    // change notification and, by user only, "OnPress".
    void Toggle(bool byUser);

    UICheckboxStyle* GetStyle() const { return m_style.Get(); }
    void SetStyle(UICheckboxStyle* style) { m_style.Set(style); }
    bool IsRadio() const { return m_radio; }
    void SetRadio(bool on) { m_radio = on; }
    // The check box's own sound property, else its style's.
    void PlayMouseOverSound() { PlayStateSound("MouseOverSound"); }

private:
    void RenderBox(UICanvas& canvas);

    UIObjectRef<UICheckboxStyle> m_style{this};
    bool m_checked = false;
    bool m_radio = false;
};

// The look of check boxes: where the box and the label go, the label's alignment, and its text and shadow
// styles when enabled and when disabled. The box itself is drawn from the widget style's state frames.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextAlignment.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

class UICheckboxStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeCheckboxStyle;

    UICheckboxStyle() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "CheckboxStyle"; }
    UIBaseObject* NewInstance() const override { return new UICheckboxStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The disabled style when asked for the disabled one and it is set, else the normal one.
    UITextStyle* GetTextStyle(bool enabled) const;
    UIShadowStyle* GetShadowStyle(bool enabled) const;
    void SetTextStyle(bool enabled, UITextStyle* style);
    void SetShadowStyle(bool enabled, UIShadowStyle* style);

    // (0, 0) means the widget's scroll extent.
    const UIPoint& GetCheckboxSize() const { return m_boxSize; }
    void SetCheckboxSize(const UIPoint& size) { m_boxSize = size; }
    const UIPoint& GetCheckboxOffset() const { return m_boxOffset; }
    void SetCheckboxOffset(const UIPoint& offset) { m_boxOffset = offset; }
    const UIPoint& GetTextOffset() const { return m_textOffset; }
    void SetTextOffset(const UIPoint& offset) { m_textOffset = offset; }
    int GetTextAlignment() const { return m_textAlignment; }
    void SetTextAlignment(int alignment) { m_textAlignment = alignment; }
    // Stored and reported; the label is placed by the text offset alone.
    int GetTextAlignmentVertical() const { return m_textAlignmentVertical; }

private:
    UIPoint m_boxSize;
    UIPoint m_boxOffset;
    UIPoint m_textOffset;
    int m_textAlignment = TextAlignmentLeft;
    int m_textAlignmentVertical = TextAlignmentMiddle;
    UIObjectRef<UITextStyle> m_normalTextStyle{this};
    UIObjectRef<UIShadowStyle> m_normalShadowStyle{this};
    UIObjectRef<UITextStyle> m_disabledTextStyle{this};
    UIObjectRef<UIShadowStyle> m_disabledShadowStyle{this};
};

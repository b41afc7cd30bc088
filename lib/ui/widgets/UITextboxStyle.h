// The look of text boxes: per state a font, a text shadow and a background grid, plus the caret, the
// selection, the text tint, the padding around the text and the mouse cursor.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UIGridStyle.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class UITextboxStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeTextboxStyle;

    // The box's states, as UIWidget::GetVisualState gives them.
    enum State : int { StateNormal = 0, StateSelected = 1, StateDisabled = 2, StateCount = 3 };

    UITextboxStyle();
    UITextboxStyle(const UITextboxStyle&) = delete;
    UITextboxStyle& operator=(const UITextboxStyle&) = delete;
    ~UITextboxStyle() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TextboxStyle"; }
    UIBaseObject* NewInstance() const override { return new UITextboxStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // Reference properties take a path; one that does not resolve yet is kept for Link and the reference
    // stays as it was.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The state's object, else the Normal state's (which may be null too). Null outside the states.
    UITextStyle* GetTextStyle(int state) const { return Pick(m_textStyles, state); }
    UIShadowStyle* GetTextShadowStyle(int state) const { return Pick(m_shadowStyles, state); }
    UIGridStyle* GetGridStyle(int state) const { return Pick(m_gridStyles, state); }
    void SetTextStyle(int state, UITextStyle* style);
    void SetTextShadowStyle(int state, UIShadowStyle* style);
    void SetGridStyle(int state, UIGridStyle* style);
    UICursor* GetCursor() const { return m_cursor.Get(); }
    void SetCursor(UICursor* cursor) { m_cursor.Set(cursor); }

    const UIColor& GetCaratColor() const { return m_caratColor; }
    void SetCaratColor(const UIColor& color) { m_caratColor = color; }
    int32_t GetCaratWidth() const { return m_caratWidth; }
    void SetCaratWidth(int32_t width) { m_caratWidth = width; }
    const UIColor& GetSelectionColor() const { return m_selectionColor; }
    void SetSelectionColor(const UIColor& color) { m_selectionColor = color; }
    float GetSelectionOpacity() const { return m_selectionOpacity; }
    void SetSelectionOpacity(float opacity) { m_selectionOpacity = opacity; }
    const UIRect& GetTextPadding() const { return m_textPadding; }
    void SetTextPadding(const UIRect& padding) { m_textPadding = padding; }
    const UIColor& GetTextColor() const { return m_textColor; }
    void SetTextColor(const UIColor& color) { m_textColor = color; }

    // 0, 1 or 2 for the family's Normal, Selected or Disabled name (ASCII case ignored), 3 for anything else.
    static int StateOfTextStyleName(std::string_view name);
    static int StateOfTextShadowStyleName(std::string_view name);
    static int StateOfGridStyleName(std::string_view name);

private:
    template <typename T> using StateRefs = std::array<std::unique_ptr<UIObjectRef<T>>, StateCount>;
    template <typename T> static T* Pick(const StateRefs<T>& refs, int state)
    {
        if (state < 0 || state >= StateCount)
            return nullptr;
        T* own = refs[static_cast<size_t>(state)]->Get();
        return own != nullptr ? own : refs[StateNormal]->Get();
    }

    UIColor m_caratColor{0, 0, 0, 255};
    int32_t m_caratWidth = 1;
    UIColor m_selectionColor{255, 255, 255, 255};
    float m_selectionOpacity = 0.5f;
    UIRect m_textPadding{1, 1, 1, 1};
    UIColor m_textColor{0, 0, 0, 255};
    UIObjectRef<UICursor> m_cursor{this};
    // Held behind pointers: a reference slot cannot move.
    StateRefs<UITextStyle> m_textStyles;
    StateRefs<UIShadowStyle> m_shadowStyles;
    StateRefs<UIGridStyle> m_gridStyles;
};

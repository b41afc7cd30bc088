// The look of push buttons: on top of the widget style's state frames, a text style, shadow style and text
// colour per label state, and the label's alignment.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextAlignment.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

class UIButtonStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeButtonStyle;

    // Label states. Nothing in the library draws the Pressed look; it is kept and reported.
    enum LabelState : int {
        Normal = 0,
        Selected = 1,
        Disabled = 2,
        Pressed = 3,
        MouseOver = 4,
        StateCount = 5
    };

    UIButtonStyle() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ButtonStyle"; }
    UIBaseObject* NewInstance() const override { return new UIButtonStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Links the style itself, then every text and shadow style it holds.
    void Link() override;

    // The state's text style, else the Normal one; null outside the five states.
    UITextStyle* GetTextStyle(int state) const;
    // The state's shadow style, else the Normal one.
    UIShadowStyle* GetShadowStyle(int state) const;
    // The state's own colour, without fallback; white outside the five states.
    const UIColor& GetTextColor(int state) const;
    void SetTextStyle(int state, UITextStyle* style);
    void SetShadowStyle(int state, UIShadowStyle* style);
    void SetTextColor(int state, const UIColor& color);
    int GetTextAlignment() const { return m_textAlignment; }
    void SetTextAlignment(int alignment) { m_textAlignment = alignment; }
    int GetTextAlignmentVertical() const { return m_textAlignmentVertical; }
    void SetTextAlignmentVertical(int alignment) { m_textAlignmentVertical = alignment; }

private:
    struct LabelLook {
        explicit LabelLook(UIBaseObject* owner) : textStyle(owner), shadowStyle(owner) {}
        UIObjectRef<UITextStyle> textStyle;
        UIObjectRef<UIShadowStyle> shadowStyle;
        UIColor textColor{255, 255, 255, 255};
    };
    enum class Part { TextStyle, ShadowStyle, TextColor };

    static bool IsState(int state) { return state >= 0 && state < StateCount; }
    // Splits a state property name into its state and part; false for any other name.
    static bool ParseStateName(std::string_view name, int& state, Part& part);

    LabelLook m_looks[StateCount]{LabelLook(this), LabelLook(this), LabelLook(this), LabelLook(this),
                                  LabelLook(this)};
    int m_textAlignment = TextAlignmentCenter;
    int m_textAlignmentVertical = TextAlignmentMiddle;
};

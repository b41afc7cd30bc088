// Text box look: state references with Normal fallback, caret, selection, tint and padding properties.
#include "ui/widgets/UITextboxStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Compares the name, ignoring ASCII case, with the three names of one family and turns the match
// into a state index. With the text style names, "selectedtextstyle" gives 1.
int StateOfName(std::string_view name, const char* normal, const char* selected, const char* disabled)
{
    if (AsciiEqualsNoCase(name, normal))
        return UITextboxStyle::StateNormal;
    if (AsciiEqualsNoCase(name, selected))
        return UITextboxStyle::StateSelected;
    if (AsciiEqualsNoCase(name, disabled))
        return UITextboxStyle::StateDisabled;
    // StateCount doubles as the "no match" answer. It is one past the last valid slot, so callers
    // must test for it before indexing the state arrays.
    return UITextboxStyle::StateCount;
}

} // namespace

UITextboxStyle::UITextboxStyle()
{
    // Every slot gets its reference object here, even though it names no style yet. The setters,
    // the property code and Pick all dereference the slots without a null check, so a new state or
    // family must be filled here too.
    for (int i = 0; i < StateCount; ++i) {
        m_textStyles[static_cast<size_t>(i)] = std::make_unique<UIObjectRef<UITextStyle>>(this);
        m_shadowStyles[static_cast<size_t>(i)] = std::make_unique<UIObjectRef<UIShadowStyle>>(this);
        m_gridStyles[static_cast<size_t>(i)] = std::make_unique<UIObjectRef<UIGridStyle>>(this);
    }
}

int UITextboxStyle::StateOfTextStyleName(std::string_view name)
{
    return StateOfName(name, "NormalTextStyle", "SelectedTextStyle", "DisabledTextStyle");
}

int UITextboxStyle::StateOfTextShadowStyleName(std::string_view name)
{
    return StateOfName(name, "NormalTextShadowStyle", "SelectedTextShadowStyle", "DisabledTextShadowStyle");
}

int UITextboxStyle::StateOfGridStyleName(std::string_view name)
{
    return StateOfName(name, "NormalGridStyle", "SelectedGridStyle", "DisabledGridStyle");
}

// A state outside 0..2 is ignored without notice. Passing null for Selected or Disabled makes
// GetTextStyle fall back to the Normal style for that state.
void UITextboxStyle::SetTextStyle(int state, UITextStyle* style)
{
    if (state >= 0 && state < StateCount)
        m_textStyles[static_cast<size_t>(state)]->Set(style);
}

void UITextboxStyle::SetTextShadowStyle(int state, UIShadowStyle* style)
{
    if (state >= 0 && state < StateCount)
        m_shadowStyles[static_cast<size_t>(state)]->Set(style);
}

void UITextboxStyle::SetGridStyle(int state, UIGridStyle* style)
{
    if (state >= 0 && state < StateCount)
        m_gridStyles[static_cast<size_t>(state)]->Set(style);
}

void UITextboxStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    // Each name listed here has a matching branch in SetProperty and GetProperty, the state names
    // by way of the StateOf... functions. A new property has to be added in all three places.
    names.insert({"CaratColor", "CaratWidth", "Cursor", "DisabledGridStyle", "DisabledTextShadowStyle",
                  "DisabledTextStyle", "NormalGridStyle", "NormalTextShadowStyle", "NormalTextStyle",
                  "SelectedGridStyle", "SelectedTextShadowStyle", "SelectedTextStyle", "SelectionColor",
                  "SelectionOpacity", "TextColor", "TextPadding"});
    UIWidgetStyle::GetPropertyNames(names);
}

bool UITextboxStyle::SetProperty(std::string_view name, const UIString& value)
{
    // Lets the reference setters pass the same name and value on to the base class. It captures
    // both by reference, so it is valid only during this call.
    const auto base = [&] { return UIWidgetStyle::SetProperty(name, value); };
    if (AsciiEqualsNoCase(name, "CaratColor"))
        return UIParseColor(value, m_caratColor);
    if (AsciiEqualsNoCase(name, "CaratWidth"))
        return UIParseInteger(value, m_caratWidth);
    if (AsciiEqualsNoCase(name, "Cursor"))
        return m_cursor.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "SelectionColor"))
        return UIParseColor(value, m_selectionColor);
    if (AsciiEqualsNoCase(name, "SelectionOpacity"))
        return UIParseFloat(value, m_selectionOpacity);
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIParseColor(value, m_textColor);
    if (AsciiEqualsNoCase(name, "TextPadding"))
        return UIParseRect(value, m_textPadding);
    // The three families are tried in turn, and StateCount means the name belongs to none of this
    // family. "DisabledGridStyle" gives 3 for text styles and for shadows, then 2 for grids, and
    // so sets m_gridStyles[2].
    if (const int state = StateOfTextStyleName(name); state != StateCount)
        return m_textStyles[static_cast<size_t>(state)]->SetFromTextOrBase(value, base);
    if (const int state = StateOfTextShadowStyleName(name); state != StateCount)
        return m_shadowStyles[static_cast<size_t>(state)]->SetFromTextOrBase(value, base);
    if (const int state = StateOfGridStyleName(name); state != StateCount)
        return m_gridStyles[static_cast<size_t>(state)]->SetFromTextOrBase(value, base);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UITextboxStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "CaratColor"))
        return UIFormatColor(value, m_caratColor);
    if (AsciiEqualsNoCase(name, "CaratWidth"))
        return UIFormatInteger(value, m_caratWidth);
    // When the reference has nothing to format and returns false, the base class gets the chance
    // to answer for the name.
    if (AsciiEqualsNoCase(name, "Cursor"))
        return m_cursor.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "SelectionColor"))
        return UIFormatColor(value, m_selectionColor);
    if (AsciiEqualsNoCase(name, "SelectionOpacity"))
        return UIFormatFloat(value, m_selectionOpacity);
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIFormatColor(value, m_textColor);
    if (AsciiEqualsNoCase(name, "TextPadding"))
        return UIFormatRect(value, m_textPadding);
    // Reads the state's own slot, without the Normal fallback that GetTextStyle applies. A
    // Selected style that was never set is therefore not reported as the Normal one, and saved
    // properties keep the difference.
    if (const int state = StateOfTextStyleName(name); state != StateCount)
        return m_textStyles[static_cast<size_t>(state)]->Format(value) ||
               UIWidgetStyle::GetProperty(name, value);
    if (const int state = StateOfTextShadowStyleName(name); state != StateCount)
        return m_shadowStyles[static_cast<size_t>(state)]->Format(value) ||
               UIWidgetStyle::GetProperty(name, value);
    if (const int state = StateOfGridStyleName(name); state != StateCount)
        return m_gridStyles[static_cast<size_t>(state)]->Format(value) ||
               UIWidgetStyle::GetProperty(name, value);
    return UIWidgetStyle::GetProperty(name, value);
}

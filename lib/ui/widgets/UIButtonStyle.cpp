// Button style: the per-state label looks by property name, their fallbacks, the alignments and linking.
#include "ui/widgets/UIButtonStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Prefixes in the order they are tried, with the state each names.
struct StatePrefix {
    // The start of a property name, compared without regard to ASCII case.
    const char* prefix;
    // The LabelState value, used as the index into m_looks.
    int state;
};
// The state is stored with the prefix because this order is not the numeric one: MouseOver is 4
// but stands before Pressed, which is 3. No prefix begins another, so at most one can match a
// name.
constexpr StatePrefix kPrefixes[] = {
    {"Normal", UIButtonStyle::Normal},     {"Selected", UIButtonStyle::Selected},
    {"Disabled", UIButtonStyle::Disabled}, {"MouseOver", UIButtonStyle::MouseOver},
    {"Pressed", UIButtonStyle::Pressed},
};
// Listed in state order 0 to 4.
constexpr const char* kStateNames[] = {"Normal", "Selected", "Disabled", "Pressed", "MouseOver"};

// A namespace-scope object because GetTextColor returns a reference, which must stay valid after
// the call.
const UIColor kWhite{255, 255, 255, 255};

} // namespace

// Finds the state by prefix, then the part by what remains: "MouseOverTextColor" gives MouseOver
// and TextColor. "MouseOverSound" also matches a prefix, but "Sound" is no part, so the result is
// false and the callers go on to their other names. The state is written only on success.
bool UIButtonStyle::ParseStateName(std::string_view name, int& state, Part& part)
{
    for (const StatePrefix& entry : kPrefixes) {
        const std::string_view prefix = entry.prefix;
        // The length is checked first, so the suffix below can be cut off without running past the
        // end of the name.
        if (name.size() < prefix.size() || !AsciiEqualsNoCase(name.substr(0, prefix.size()), prefix))
            continue;
        const std::string_view suffix = name.substr(prefix.size());
        if (AsciiEqualsNoCase(suffix, "TextStyle"))
            part = Part::TextStyle;
        else if (AsciiEqualsNoCase(suffix, "TextShadowStyle"))
            part = Part::ShadowStyle;
        else if (AsciiEqualsNoCase(suffix, "TextColor"))
            part = Part::TextColor;
        else
            return false;
        state = entry.state;
        return true;
    }
    return false;
}

void UIButtonStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    // Five states with three parts make fifteen names, the same set ParseStateName accepts.
    for (const char* state : kStateNames) {
        for (const char* suffix : {"TextStyle", "TextShadowStyle", "TextColor"})
            names.insert(std::string(state) + suffix);
    }
    for (const char* name :
         {"PressSound", "ReleaseSound", "MouseOverSound", "TextAlignment", "TextAlignmentVertical"})
        names.insert(name);
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIButtonStyle::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIWidgetStyle::SetProperty(name, value); };
    int state = 0;
    Part part = Part::TextStyle;
    // Every part returns from the switch, so a recognised state name never reaches the alignment
    // tests below.
    if (ParseStateName(name, state, part)) {
        LabelLook& look = m_looks[state];
        switch (part) {
        case Part::TextStyle:
            return look.textStyle.SetFromTextOrBase(value, base);
        case Part::ShadowStyle:
            return look.shadowStyle.SetFromTextOrBase(value, base);
        case Part::TextColor:
            return UIParseColor(value, look.textColor);
        }
    }
    if (AsciiEqualsNoCase(name, "TextAlignment"))
        return UIParseTextAlignment(value, m_textAlignment);
    if (AsciiEqualsNoCase(name, "TextAlignmentVertical"))
        return UIParseTextAlignmentVertical(value, m_textAlignmentVertical);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIButtonStyle::GetProperty(std::string_view name, UIString& value) const
{
    int state = 0;
    Part part = Part::TextStyle;
    if (ParseStateName(name, state, part)) {
        const LabelLook& look = m_looks[state];
        switch (part) {
        case Part::TextStyle:
            // Reports the state's own reference, not the Normal one that GetTextStyle would fall
            // back to, so an inherited style does not show up as if it had been set here.
            return look.textStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
        case Part::ShadowStyle:
            return look.shadowStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
        case Part::TextColor:
            return UIFormatColor(value, look.textColor);
        }
    }
    if (AsciiEqualsNoCase(name, "TextAlignment"))
        return UIFormatTextAlignment(value, m_textAlignment);
    if (AsciiEqualsNoCase(name, "TextAlignmentVertical"))
        return UIFormatTextAlignmentVertical(value, m_textAlignmentVertical);
    return UIWidgetStyle::GetProperty(name, value);
}

void UIButtonStyle::Link()
{
    UIWidgetStyle::Link();
    for (const LabelLook& look : m_looks) {
        // States without a style of their own are skipped. A style shared by several states has
        // Link called once for each of them.
        if (look.textStyle)
            look.textStyle->Link();
        if (look.shadowStyle)
            look.shadowStyle->Link();
    }
}

// A Selected state without its own style yields the Normal one. The result is still null when
// Normal is empty too, so callers must test it.
UITextStyle* UIButtonStyle::GetTextStyle(int state) const
{
    if (!IsState(state))
        return nullptr;
    UITextStyle* own = m_looks[state].textStyle.Get();
    return own != nullptr ? own : m_looks[Normal].textStyle.Get();
}

// Falls back independently of the text style, so a state with its own text style can still be
// drawn with the Normal shadow.
UIShadowStyle* UIButtonStyle::GetShadowStyle(int state) const
{
    if (!IsState(state))
        return nullptr;
    UIShadowStyle* own = m_looks[state].shadowStyle.Get();
    return own != nullptr ? own : m_looks[Normal].shadowStyle.Get();
}

const UIColor& UIButtonStyle::GetTextColor(int state) const
{
    // A colour has no empty value to signal a fallback, so a state whose colour was never set
    // stays white even when Normal has another colour.
    return IsState(state) ? m_looks[state].textColor : kWhite;
}

void UIButtonStyle::SetTextStyle(int state, UITextStyle* style)
{
    // The state indexes the array directly, so values outside 0 to 4 are dropped.
    if (IsState(state))
        m_looks[state].textStyle.Set(style);
}

void UIButtonStyle::SetShadowStyle(int state, UIShadowStyle* style)
{
    if (IsState(state))
        m_looks[state].shadowStyle.Set(style);
}

void UIButtonStyle::SetTextColor(int state, const UIColor& color)
{
    if (IsState(state))
        m_looks[state].textColor = color;
}

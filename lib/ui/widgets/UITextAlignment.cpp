// Text forms of the two alignment enumerations.
#include "ui/widgets/UITextAlignment.h"

#include "utils/AsciiCase.h"

namespace {

// Converts alignment values to and from text with one shared parser and formatter, where the index
// in a name table is the enumeration value.
constexpr std::u16string_view kHorizontalNames[] = {u"Left", u"Center", u"Right"};
// The middle value is spelled "Center", so "Middle" does not parse.
constexpr std::u16string_view kVerticalNames[] = {u"Top", u"Center", u"Bottom"};

bool ParseAlignment(std::u16string_view text, const std::u16string_view (&names)[3], int& value)
{
    if (text.empty())
        return false;
    for (int i = 0; i < 3; ++i) {
        // The size test comes first so that longer text cannot match: "le" is compared with "Le"
        // and gives 0, while "Leftx" fails.
        if (text.size() <= names[i].size() && AsciiEqualsNoCase(text, names[i].substr(0, text.size()))) {
            value = i;
            return true;
        }
    }
    return false;
}

bool FormatAlignment(UIString& text, const std::u16string_view (&names)[3], int value)
{
    text = names[value == 0 || value == 1 ? value : 2];
    return true;
}

} // namespace

bool UIParseTextAlignment(std::u16string_view text, int& value)
{
    return ParseAlignment(text, kHorizontalNames, value);
}

bool UIParseTextAlignmentVertical(std::u16string_view text, int& value)
{
    return ParseAlignment(text, kVerticalNames, value);
}

bool UIFormatTextAlignment(UIString& text, int value)
{
    return FormatAlignment(text, kHorizontalNames, value);
}

bool UIFormatTextAlignmentVertical(UIString& text, int value)
{
    return FormatAlignment(text, kVerticalNames, value);
}

// The outfit name, title and message-of-the-day rules.
#include "vlclient/social/OutfitTextRules.h"

#include "utils/WideCharClass.h"

namespace {

// Checks or cleans typed outfit texts one unit at a time. The Check functions for names and titles
// judge a text as it stands, while the Normalize functions build a cleaned copy and hand it over
// at the end. IsValidOutfitName and IsValidOutfitTitle run that cleaning into a scratch string, so
// they are more lenient than the checks: two spaces before "abc" fail CheckOutfitName but pass
// IsValidOutfitName.
constexpr std::u16string_view kNamePunctuation = u" !@#$%^&*()_-+=[]:;,./?<>'\"";

bool IsTrimmedFromMessage(char16_t unit)
{
    return unit == u' ' || unit == u'\n' || unit == u'\r' || unit == u'\t';
}

} // namespace

bool IsOutfitNameChar(char16_t unit)
{
    return IsWideLetterOrDigit(unit) || kNamePunctuation.find(unit) != std::u16string_view::npos;
}

bool IsOutfitWhiteSpace(char16_t unit)
{
    if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680)
        return true;
    if (unit >= 0x2000 && unit <= 0x200A)
        return true;
    return unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool CheckOutfitText(std::u16string_view text, OutfitUnitTest test, size_t maximum)
{
    if (maximum != 0 && text.size() > maximum)
        return false;
    bool previousWhite = true; // the first unit may not be white space
    for (char16_t unit : text) {
        if (!test(unit))
            return false;
        const bool white = IsOutfitWhiteSpace(unit);
        if (white && previousWhite)
            return false;
        previousWhite = white;
    }
    // A white space at the end still passes, as in "ab "; only the strict check looks at the last
    // unit.
    return true;
}

bool CheckOutfitTextStrict(std::u16string_view text, OutfitUnitTest test, size_t minimum, size_t maximum)
{
    if (text.size() < minimum || !CheckOutfitText(text, test, maximum))
        return false;
    // The empty test comes first because back() on an empty view is undefined. It lets an empty
    // title through, whose minimum is 0.
    return text.empty() || !IsOutfitWhiteSpace(text.back());
}

bool CheckOutfitNameForm(std::u16string_view text)
{
    return CheckOutfitText(text, IsOutfitNameChar, kOutfitNameMaxUnits);
}

bool CheckOutfitName(std::u16string_view text)
{
    return CheckOutfitTextStrict(text, IsOutfitNameChar, kOutfitNameMinUnits, kOutfitNameMaxUnits);
}

bool CheckOutfitTitle(std::u16string_view text)
{
    return CheckOutfitTextStrict(text, IsOutfitNameChar, 0, kOutfitTitleMaxUnits);
}

bool NormalizeOutfitText(std::u16string_view text, UIString& out, OutfitUnitTest test, size_t minimum,
                         size_t maximum)
{
    // Written apart from out, so text may even view the string in out: that is replaced only after
    // the last unit is read.
    UIString written;
    for (char16_t unit : text) {
        // The limit counts kept units, so dropped ones use no room. With a maximum of 4, "abc def"
        // stops at "abc " and the final trim leaves "abc".
        if (maximum != 0 && written.size() >= maximum)
            break;
        if (!test(unit))
            continue;
        // The last kept unit is compared, not the last read one, so spaces on both sides of a
        // dropped unit also shrink to one.
        if (IsOutfitWhiteSpace(unit) && (written.empty() || IsOutfitWhiteSpace(written.back())))
            continue;
        written.push_back(unit);
    }
    if (!written.empty() && IsOutfitWhiteSpace(written.back()))
        written.pop_back();
    out = std::move(written);
    return minimum == 0 || out.size() >= minimum;
}

bool NormalizeOutfitName(std::u16string_view text, UIString& out)
{
    return NormalizeOutfitText(text, out, IsOutfitNameChar, kOutfitNameMinUnits, kOutfitNameMaxUnits);
}

bool IsValidOutfitName(std::u16string_view text)
{
    UIString scratch;
    return NormalizeOutfitName(text, scratch);
}

bool NormalizeOutfitTitle(std::u16string_view text, UIString& out)
{
    return NormalizeOutfitText(text, out, IsOutfitNameChar, 0, kOutfitTitleMaxUnits);
}

bool IsValidOutfitTitle(std::u16string_view text)
{
    UIString scratch;
    return NormalizeOutfitTitle(text, scratch);
}

bool NormalizeMessageOfTheDay(std::u16string_view text, UIString& out)
{
    size_t first = 0;
    size_t end = text.size();
    while (first < end && IsTrimmedFromMessage(text[first]))
        ++first;
    while (end > first && IsTrimmedFromMessage(text[end - 1]))
        --end;
    UIString kept;
    for (char16_t unit : text.substr(first, end - first)) {
        if (unit != 0)
            kept.push_back(unit);
    }
    // Measured after trimming and removal of 0 units, so neither uses up any of the 256 places.
    if (kept.size() > kOutfitMessageMaxUnits)
        kept.resize(kOutfitMessageMaxUnits);
    out = std::move(kept);
    return true;
}

bool CheckMessageOfTheDay(std::u16string_view text)
{
    UIString scratch;
    return NormalizeMessageOfTheDay(text, scratch);
}

bool IsValidMessageOfTheDay(std::u16string_view text)
{
    // The text is measured untrimmed: 250 letters with 10 trailing spaces fail here, though
    // normalizing would bring them down to 250.
    return text.size() <= kOutfitMessageMaxUnits && text.find(char16_t(0)) == std::u16string_view::npos;
}

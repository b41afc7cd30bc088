// Byte-for-unit text conversion.
#include "utils/TextConversion.h"

#include "utils/AsciiCase.h"

namespace {

// Converts between 16-bit units and bytes by value alone, and folds ASCII case in copies. All
// narrowing ends in NarrowInto, which works from an explicit length and stops at the first unit
// that is above 255 or doesn't fit. Widening has no failure case, as each byte value has a unit.
bool NarrowInto(const char16_t* text, size_t length, char* buffer, size_t bufferSize)
{
    if (bufferSize == 0)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // One byte is held back for the NUL: "abcd" into 4 bytes stops at i = 3, leaving "abc" and
        // returning false.
        if (i + 1 >= bufferSize || text[i] > 0xFF) {
            buffer[i] = '\0';
            return false;
        }
        buffer[i] = static_cast<char>(text[i]);
    }
    buffer[length] = '\0';
    return true;
}

} // namespace

bool WideToNarrow(const UIString& text, std::string& out)
{
    out.resize(text.size());
    // The size includes the NUL that std::string keeps after its last character, so the whole text
    // fits. After a failure out still has the full unit count as its size.
    return NarrowInto(text.data(), text.size(), out.data(), text.size() + 1);
}

bool WideToNarrowBuffer(const char16_t* text, char* buffer, size_t bufferSize)
{
    if (!text)
        return NarrowInto(u"", 0, buffer, bufferSize);
    return NarrowInto(text, std::char_traits<char16_t>::length(text), buffer, bufferSize);
}

bool WideToNarrowBuffer(const UIString& text, char* buffer, size_t bufferSize)
{
    return NarrowInto(text.data(), text.size(), buffer, bufferSize);
}

size_t NarrowToWide(const std::string& text, UIString& out)
{
    out.resize(text.size());
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes unit 0x00E9, not
    // 0xFFE9.
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return out.size();
}

UIString MakeWideString(const char* text)
{
    UIString out;
    if (text)
        NarrowToWide(text, out);
    return out;
}

UIString WideToLowerCopy(const UIString& text)
{
    UIString out(text);
    for (char16_t& unit : out)
        unit = AsciiToLower(unit);
    return out;
}

UIString WideToUpperCopy(const UIString& text)
{
    UIString out(text);
    for (char16_t& unit : out)
        unit = AsciiToUpper(unit);
    return out;
}

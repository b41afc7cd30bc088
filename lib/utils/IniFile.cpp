// INI settings files over the platform's kept settings-file copy, with stream-formatted numbers.
#include "utils/IniFile.h"

#include "platform/sys/LastError.h"
#include "utils/AsciiCase.h"

#include <locale>
#include <sstream>

namespace {

// A new stream takes the global locale, which could add digit grouping or a decimal comma; the
// classic one keeps the text the same everywhere. The default precision writes 1234.5678 as
// 1234.57.
template <typename T> std::string StreamText(T value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

template <typename T> bool StreamParse(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    // Parsed into a local because a failed extraction still stores a result of its own (zero, or
    // the nearest limit on overflow). The caller's value changes only on success. Text after the
    // number is not looked at: "12abc" read as an integer gives 12.
    T parsed{};
    if (!(stream >> parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

bool IniFile::CheckArguments(std::initializer_list<const std::string*> texts) const
{
    // The path is tested even when the list is empty, which is all GetSectionNames needs.
    bool valid = !GetPath().empty();
    for (const std::string* text : texts)
        valid = valid && !text->empty();
    if (!valid)
        platform::SetLastError(platform::kErrorInvalidData);
    return valid;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // The typed writers turn their value into text and end here, so this one check covers them
    // too.
    if (!CheckArguments({&section, &key, &value}))
        return false;
    return m_profile.WriteValue(section, key, value);
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    return WriteString(section, key, value ? "true" : "false");
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, int32_t value)
{
    return WriteString(section, key, StreamText(value));
}

bool IniFile::WriteFloat(const std::string& section, const std::string& key, double value)
{
    return WriteString(section, key, StreamText(value));
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const char* defaultText)
{
    // Tested first because the later returns build a std::string from defaultText, which is
    // undefined for null.
    if (!defaultText) {
        platform::SetLastError(platform::kErrorInvalidData);
        return std::string();
    }
    if (!CheckArguments({&section, &key}))
        return defaultText;
    std::string value;
    if (!m_profile.ReadValue(section, key, value))
        return defaultText;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue)
{
    // An absent key comes back as the default's own text and passes through the same comparisons,
    // so presence needs no separate test.
    const std::string value = AsciiLowerCopy(ReadString(section, key, defaultValue ? "true" : "false"));
    if (value == "false" || value == "0" || value == "no")
        return false;
    if (value == "true" || value == "1" || value == "yes")
        return true;
    return defaultValue;
}

int32_t IniFile::ReadInt(const std::string& section, const std::string& key, int32_t defaultValue)
{
    // Starts as the default and keeps it when parsing fails: "abc" and "99999999999", which does
    // not fit 32 bits, both give defaultValue.
    int32_t value = defaultValue;
    StreamParse(ReadString(section, key, StreamText(defaultValue).c_str()), value);
    return value;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue)
{
    double value = defaultValue;
    // For an absent key the default makes a round trip through six digits, so 0.12345678 comes
    // back as 0.123457. Text that does not parse leaves the exact default in place.
    StreamParse(ReadString(section, key, StreamText(defaultValue).c_str()), value);
    return value;
}

std::vector<std::string> IniFile::GetSectionNames()
{
    if (!CheckArguments({}))
        return {};
    return m_profile.ReadSectionNames();
}

std::vector<std::pair<std::string, std::string>> IniFile::GetSection(const std::string& section)
{
    if (!CheckArguments({&section}))
        return {};
    return m_profile.ReadSection(section);
}

bool IniFile::DeleteSection(const std::string& section)
{
    // The short circuit keeps the profile untouched when an argument is empty.
    return CheckArguments({&section}) && m_profile.DeleteSection(section);
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    return CheckArguments({&section, &key}) && m_profile.DeleteKey(section, key);
}

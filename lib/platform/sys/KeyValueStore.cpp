// The key-value store over the settings-file reader and writer.
#include "platform/sys/KeyValueStore.h"

#include "platform/sys/FileSystem.h"
#include "platform/sys/PrivateProfile.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Keeps byte blocks as hexadecimal text in a settings file, two digits a byte with the high digit
// first. Writing encodes the bytes and hands the text to WriteProfileValue; reading fetches the
// text with ReadProfileValue and decodes it through HexDigit, where -1 marks a character that is
// no digit. The object holds only the path, so each read or write goes to the file.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string KeyValueStore::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts: a relative or empty one falls through to HOME, which keeps the
    // default path independent of the current directory.
    if (config && config[0] == '/')
        return std::string(config) + "/vorlane/registry.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/vorlane/registry.ini";
    return std::string();
}

bool KeyValueStore::ReadBinary(const std::string& key, const std::string& name, void* buffer, size_t size,
                               size_t& length) const
{
    std::string text;
    // An odd length is refused here, which keeps text[i + 1] below within the text.
    if (!ReadProfileValue(m_path, key, name, text) || text.size() % 2 != 0)
        return false;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    // Set before the size check, so that a caller whose buffer is too small still learns the
    // length needed. The earlier failures leave it unchanged.
    length = bytes.size();
    if (bytes.size() > size)
        return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

bool KeyValueStore::WriteBinary(const std::string& key, const std::string& name, const void* data,
                                size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // Byte 0x3f becomes "3f": 63 >> 4 is 3, and 63 & 15 is 15.
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    // Make the directories of the path, one level at a time.
    for (size_t slash = m_path.find('/', 1); slash != std::string::npos; slash = m_path.find('/', slash + 1))
        if (!IsDirectory(m_path.substr(0, slash)))
            MakeDirectory(m_path.substr(0, slash));
    return WriteProfileValue(m_path, key, name, text);
}

} // namespace platform

// Hex and dump helpers of the message golden tables.
#include "GoldenTable.h"

#include <cctype>
#include <cstdio>

namespace testkit {

// Turns hex text into bytes and back, and cuts dumps into lines, so that golden rows can be
// compared as text. ExpectGolden sends the expected hex through Hex and ToHex, which brings "b79a"
// and "B7 9A" to the same form that HexOf gives for a packed message. DumpLines and Field serve
// the dump half of a row.
std::vector<uint8_t> Hex(std::string_view text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        // -1 means that no first digit is waiting. For B7, 11 is held until the 7 arrives, giving
        // 11 * 16 + 7 = 183.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // Room for a blank, two digits and the terminating zero.
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += buffer;
    }
    return text;
}

std::string HexOf(const GameMessage& message)
{
    return ToHex(message.GetBytes(), message.GetByteLength());
}

std::vector<std::string> DumpLines(GameMessage& message)
{
    std::string text;
    message.Dump(text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Text that ends with a line end adds no empty last line.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Field(std::string_view text)
{
    return std::string(8, ' ') + std::string(text);
}

} // namespace testkit

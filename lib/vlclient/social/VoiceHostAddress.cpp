// The check of a squad voice host's address and port.
#include "vlclient/social/VoiceHostAddress.h"

namespace {

// The checks here read a text once from left to right and stop at the first byte that breaks a
// rule. A text made up only of digits and dots has to pass as an IPv4 address, and any other needs
// only the host name rules.
constexpr size_t kMaxHostNameBytes = 255;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHostNameByte(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

// Four decimal parts of 0-255, each one to three digits.
bool IsDottedIpv4(std::string_view address)
{
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t digits = 0;
        int value = 0;
        // The limit of three digits keeps value at 999 or below, so it can't overflow. In
        // "1234.1.1.1" the 4 is left standing where a dot must be, and the address fails.
        while (at < address.size() && IsDigit(address[at]) && digits < 3) {
            value = value * 10 + (address[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (parts < 4) {
            if (at >= address.size() || address[at] != '.')
                return false;
            ++at;
        }
    }
    return at == address.size();
}

} // namespace

bool IsValidVoiceHostAddress(std::string_view address)
{
    if (address.empty() || address.size() > kMaxHostNameBytes)
        return false;
    bool numeric = true;
    // Starting as if a dot came before makes a leading dot fail the same test as a double one.
    char previous = '.';
    for (char c : address) {
        if (!IsHostNameByte(c) || (c == '.' && previous == '.'))
            return false;
        numeric = numeric && (IsDigit(c) || c == '.');
        previous = c;
    }
    if (previous == '.')
        return false;
    return !numeric || IsDottedIpv4(address);
}

bool IsValidVoicePort(int64_t port)
{
    return port >= 1 && port <= 65535;
}

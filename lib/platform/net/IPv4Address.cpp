// IPv4 address helpers over inet_pton, inet_ntop and getaddrinfo.
#include "platform/net/IPv4Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace platform {

// Converts IPv4 addresses between text, host names and 32-bit network-order values, with no state
// between calls. Null or malformed text and failed lookups come back as an empty optional, so
// every 32-bit value remains usable as an address.
std::optional<uint32_t> ParseDottedIPv4(const char* text)
{
    if (!text)
        return std::nullopt;
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

std::string FormatDottedIPv4(uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &value, text, sizeof(text));
    return text;
}

std::optional<uint32_t> ResolveHostIPv4(const char* name)
{
    if (!name || !*name)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results)
        return std::nullopt;
    std::optional<uint32_t> found;
    for (addrinfo* entry = results; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in address;
            // Copied out as bytes, so the generic sockaddr is not read through a pointer to
            // another type.
            std::memcpy(&address, entry->ai_addr, sizeof(address));
            found = address.sin_addr.s_addr;
            break;
        }
    }
    // The list is released on success and failure alike; found already holds its own copy.
    freeaddrinfo(results);
    return found;
}

uint32_t LoopbackIPv4()
{
    return htonl(INADDR_LOOPBACK);
}

} // namespace platform

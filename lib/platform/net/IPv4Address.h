// IPv4 address helpers: dotted-notation parsing and formatting, and host-name lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Addresses are 32-bit values in network byte order (as the socket calls take them); ports are in host order.

// Parses strict dotted notation ("a.b.c.d", each part 0..255); "255.255.255.255" is a valid address.
std::optional<uint32_t> ParseDottedIPv4(const char* text);

// The address in dotted notation.
std::string FormatDottedIPv4(uint32_t address);

// The first IPv4 address the system's resolver gives for a host name. Blocks while the resolver works.
std::optional<uint32_t> ResolveHostIPv4(const char* name);

// The loopback address 127.0.0.1 in network byte order.
uint32_t LoopbackIPv4();

} // namespace platform

// The check of a squad voice host's address and port as the world server relays them from another player.
#pragma once

#include <cstdint>
#include <string_view>

// A dotted IPv4 address (four decimal parts 0-255) or a host name: letters, digits, "." and "-", at most 255
// bytes, no empty label, and not all digits and dots unless it is an IPv4 address.
bool IsValidVoiceHostAddress(std::string_view address);
// A port the voice server can listen on: 1 to 65535.
bool IsValidVoicePort(int64_t port);

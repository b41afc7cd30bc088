// Setting and clearing certifications by name in a bit set: certification id n is bit (n mod 8) of byte
// (n / 8).
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <span>

// Names outside the catalogue, and ids past the end of the bit set, change nothing.
void SetCertificationBits(std::span<uint8_t> bits, std::span<const InternedName> names);
void ClearCertificationBits(std::span<uint8_t> bits, std::span<const InternedName> names);

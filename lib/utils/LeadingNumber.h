// The number at the start of a text, read as the C library's atoi and atof read it but whatever the locale.
#pragma once

#include <cstdint>
#include <string_view>

// Blanks are skipped, then an optional sign and decimal digits; the rest of the text is ignored. Text that
// does not begin with a number reads as 0; a value beyond the 32-bit range gives the nearest limit.
int32_t ParseLeadingInt(std::string_view text);

// Blanks are skipped, then an optional sign and a decimal number with an optional fraction and exponent,
// always with "." as the decimal point. Text that does not begin with a digit or a point (also "inf" and
// "nan") reads as 0.
double ParseLeadingDouble(std::string_view text);

// The number at the start of a text, read as the C library's atoi and atof read it but whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Blanks are skipped, then an optional sign and decimal digits; the rest of the text is ignored. Text that
// does not begin with a number reads as 0; a value beyond the 32-bit range gives the nearest limit.
int32_t ParseLeadingInt(std::string_view text);

// Blanks are skipped, then an optional sign and a decimal number with an optional fraction and exponent,
// always with "." as the decimal point. Text that does not begin with a digit or a point (also "inf" and
// "nan") reads as 0.
double ParseLeadingDouble(std::string_view text);

// The forms below tell whether a number was read, for the readers that must leave their target alone
// otherwise ("%d", "%f" and strtol loops). Each returns the number of characters it took, leading blanks
// included, and 0 when no number starts the text; the value is written only when a number was read.

// A decimal integer as strtoll reads it; beyond the 64-bit range it gives the nearest limit.
size_t ReadLeadingInteger(std::string_view text, int64_t& value);
// A decimal number as ParseLeadingDouble reads it; one beyond the double range (which would read as an
// infinity) is no number.
size_t ReadLeadingDouble(std::string_view text, double& value);
// As ReadLeadingDouble, rounded once to float as "%f" reads it; one beyond the float range is no number.
size_t ReadLeadingFloat(std::string_view text, float& value);

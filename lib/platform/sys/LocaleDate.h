// Dates written in the user's own short date format.
#pragma once

#include <string>

namespace platform {

// The date (day 1-31, month 1-12, full year) in the short date format of the user's locale (LC_TIME from
// the environment); false when the locale or the date can't be used.
bool FormatUserShortDate(unsigned day, unsigned month, unsigned year, std::string& out);

} // namespace platform

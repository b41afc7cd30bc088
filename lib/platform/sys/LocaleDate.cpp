// The user's short date format through a locale object of its own, leaving the process's locale alone.
#include "platform/sys/LocaleDate.h"

#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace platform {

bool FormatUserShortDate(unsigned day, unsigned month, unsigned year, std::string& out)
{
    if (day < 1 || day > 31 || month < 1 || month > 12)
        return false;
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;

    std::tm date{};
    date.tm_mday = static_cast<int>(day);
    date.tm_mon = static_cast<int>(month) - 1;
    date.tm_year = static_cast<int>(year) - 1900;
    char text[128];
    const size_t length = strftime_l(text, sizeof(text), nl_langinfo_l(D_FMT, locale), &date, locale);
    freelocale(locale);
    if (length == 0)
        return false;
    out.assign(text, length);
    return true;
}

} // namespace platform

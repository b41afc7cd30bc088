// Localised text substitution and the clock, duration and date formatters.
#include "utils/TextFormatting.h"

#include "platform/sys/LocaleDate.h"

#include <cstdio>

namespace {

// Builds interface texts in two ways: the substitution functions walk a format unit by unit and
// append to out, while the clock and date functions replace what out held. FormatDurationSeconds
// splits its seconds and passes them to FormatClockParts, and FormatShortDateFromTime finds the
// local date and passes it to FormatShortDate. Printf gets only the fixed formats written here,
// never a localised text.
void AppendWide(UIString& out, const char16_t* text)
{
    if (text)
        out += text;
}

// Formats with two values ignore the third. Three 32-bit values take at most 30 digits and two
// separators, so 64 bytes hold every format used here.
std::string Printf(const char* format, uint32_t a, uint32_t b, uint32_t c = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

} // namespace

void FormatLocalizedText(UIString& out, const char16_t* format, const char16_t* first, const char16_t* second)
{
    if (!format)
        return;
    for (const char16_t* at = format; *at; ++at) {
        if (*at == u'%') {
            // Looking one unit ahead reads the terminator at worst, since the current unit is not
            // zero.
            const char16_t next = at[1];
            if (next == 0)
                return;
            // With "3" and "10", "%1 of %2%%" appends "3 of 10%". Inserted arguments are not
            // scanned again, so a "%2" inside the first stays as text.
            ++at;
            if (next == u'1')
                AppendWide(out, first);
            else if (next == u'2')
                AppendWide(out, second);
            else
                out.push_back(next);
        } else if (*at == u'\\' && (at[1] == u'\\' || at[1] == u'n')) {
            // The format holds the escape as two units, a backslash and a letter. A backslash
            // before anything else is copied by the branch below.
            ++at;
            out.push_back(*at == u'n' ? u'\n' : u'\\');
        } else {
            out.push_back(*at);
        }
    }
}

void FormatDurationSeconds(std::string& out, uint32_t seconds)
{
    // 90,061 seconds are 25 h 1 min 1 s and give "1:01:01"; exactly 24 hours give "0:00".
    FormatClockParts(out, (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}

void FormatMinutesSeconds(std::string& out, uint32_t minutes, uint32_t seconds)
{
    out = Printf("%u:%02u", minutes, seconds);
}

void FormatClockParts(std::string& out, uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    // Nothing is carried over: 0 hours, 75 minutes and 5 seconds give "75:05".
    out = hours ? Printf("%u:%02u:%02u", hours, minutes, seconds) : Printf("%u:%02u", minutes, seconds);
}

void FormatLocalClockTime(std::string& out, std::time_t calendarTime)
{
    std::tm local{};
    if (!localtime_r(&calendarTime, &local)) {
        out = "0:00:00";
        return;
    }
    // The hour is shown even when it is 0, unlike in FormatClockParts: five past midnight is
    // "0:05:00".
    out = Printf("%u:%02u:%02u", static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
                 static_cast<uint32_t>(local.tm_sec));
}

void FormatShortDate(UIString& out, uint32_t day, uint32_t month, uint32_t yearSince2000)
{
    std::string text;
    // The fallback puts the month first, so 9 March 2024 becomes "03/09/24".
    if (!platform::FormatUserShortDate(day, month, yearSince2000 + 2000, text))
        text = Printf("%02u/%02u/%02u", month, day, yearSince2000);
    out.clear();
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
}

void FormatShortDateFromTime(UIString& out, std::time_t calendarTime)
{
    std::tm local{};
    if (!localtime_r(&calendarTime, &local)) {
        FormatShortDate(out, 1, 1, 0);
        return;
    }
    // tm_mon counts from 0 and tm_year from 1900: March 2024 arrives as 2 and 124 and is passed on
    // as 3 and 24.
    FormatShortDate(out, static_cast<uint32_t>(local.tm_mday), static_cast<uint32_t>(local.tm_mon + 1),
                    static_cast<uint32_t>(local.tm_year + 1900 - 2000));
}

void FormatStringArguments(UIString& out, const char16_t* format,
                           std::initializer_list<const char16_t*> arguments, size_t maxUnits)
{
    if (format == nullptr)
        return;
    // Measured from the present size, so text already in out doesn't use up the allowance.
    const size_t limit = out.size() + maxUnits;
    const auto append = [&out, limit](const char16_t* text, size_t count) {
        const size_t room = limit > out.size() ? limit - out.size() : 0;
        out.append(text, count < room ? count : room);
    };
    auto next = arguments.begin();
    for (const char16_t* p = format; *p != 0 && out.size() < limit; ++p) {
        // For "%d" the percent sign is copied here and the letter on the next turn; a percent sign
        // at the end is copied too, as p[1] is then the terminator.
        if (*p != u'%' || (p[1] != u's' && p[1] != u'S' && p[1] != u'%')) {
            append(p, 1);
            continue;
        }
        ++p;
        if (*p == u'%') {
            append(p, 1);
            continue;
        }
        if (next == arguments.end())
            continue;
        if (const char16_t* argument = *next)
            append(argument, std::char_traits<char16_t>::length(argument));
        // A null argument is used up as well, so later placeholders still get their own.
        ++next;
    }
}

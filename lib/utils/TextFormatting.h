// Text formatters of the user interface: "%1"/"%2" substitution into localised texts, and clock, duration
// and date texts.
#pragma once

#include "utils/UIString.h"

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>

// Appends the format to out (which is not cleared) with "%1" and "%2" replaced by the arguments (nothing
// for a null one), "%" and any other unit giving that unit ("%%" gives "%"), a "%" at the end stopping the
// text, "\\\\" giving one backslash and "\\n" a line feed. Null or empty formats append nothing.
void FormatLocalizedText(UIString& out, const char16_t* format, const char16_t* first,
                         const char16_t* second);
// Appends a localised text written as a printf format with string arguments, without ever taking it as a
// format: each "%s" or "%S" takes the next argument (nothing for a null one or one past the list), "%%"
// gives "%", and every other "%" is copied as text. What is appended is cut at maxUnits units.
void FormatStringArguments(UIString& out, const char16_t* format,
                           std::initializer_list<const char16_t*> arguments, size_t maxUnits = 4096);

// "h:mm:ss", or "m:ss" when the hours are 0. The hours are counted modulo 24, as a clock shows them.
void FormatDurationSeconds(std::string& out, uint32_t seconds);
// "m:ss".
void FormatMinutesSeconds(std::string& out, uint32_t minutes, uint32_t seconds);
// "h:mm:ss", or "m:ss" when the hours are 0.
void FormatClockParts(std::string& out, uint32_t hours, uint32_t minutes, uint32_t seconds);
// The local time of day as "h:mm:ss".
void FormatLocalClockTime(std::string& out, std::time_t calendarTime);

// The date in the user's short date format, or "mm/dd/yy" when that can't be had; each byte becomes one
// unit. The year is counted from 2000.
void FormatShortDate(UIString& out, uint32_t day, uint32_t month, uint32_t yearSince2000);
// The local date of the calendar time; 1 January 2000 when the time can't be converted.
void FormatShortDateFromTime(UIString& out, std::time_t calendarTime);

// Small system helpers: message boxes, the user's login name, the date text, the colour dialog and a copy of
// a 16-bit string.
#pragma once

#include <cstddef>
#include <cstdint>

// Formats (cut to 2,047 characters) and shows the text in a message box titled "Error".
void ShowErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats (cut to 4,095 characters) and asks the question in a box titled "Warning:" whose default answer is
// No; true when the answer was Yes.
bool AskWarningYesNo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the name of the logged-in user into a buffer of kLoginNameSize bytes; an empty text when it can't
// be had. Always true.
constexpr size_t kLoginNameSize = 256;
bool GetLoginName(char* buffer);

// Writes the local date and time as "%A, %B %d, %Y, %I:%M %p" into a buffer of kDateTextSize bytes.
constexpr size_t kDateTextSize = 128;
void FormatCurrentDate(char* buffer);

// Shows the colour dialog starting from the colour (0xAARRGGBB), with sixteen custom colours kept for the
// process's lifetime; the chosen colour keeps the input's alpha byte. A cancelled dialog, or a platform
// without one, returns the input unchanged.
uint32_t ChooseColour(uint32_t colour);

// A heap copy of a NUL-terminated 16-bit text, to be released with std::free; null for a null text or when
// memory runs out.
char16_t* DuplicateWideString(const char16_t* text);

// Small system helpers over the platform's message boxes, user name and colour dialog.
#include "utils/SystemHelpers.h"

#include "platform/sys/ColourDialog.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/User.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Independent helpers over system services: printf-style message boxes, login name, date text,
// colour choice and a string copy. The message texts are built in local buffers and cut to fit.
// The login name and the date go into buffers of the caller, which must have the sizes given in
// the header because no size is passed.
void ShowErrorBox(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    text[0] = '\0';
    if (format)
        std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::ShowMessageBox("Error", text);
}

bool AskWarningYesNo(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    text[0] = '\0';
    if (format)
        std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return platform::AskYesNo("Warning:", text, false);
}

bool GetLoginName(char* buffer)
{
    const std::string name = platform::LoginName();
    // Passing the name through "%s" keeps a percent sign in it from being read as a format; longer
    // names are cut to 255 bytes.
    std::snprintf(buffer, kLoginNameSize, "%s", name.c_str());
    return true;
}

void FormatCurrentDate(char* buffer)
{
    // localtime_r need not read the time zone setting itself, so it is loaded first.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // When the text doesn't fit, strftime returns 0 and leaves the buffer's contents undefined,
    // hence the reset to an empty text.
    if (!localtime_r(&now, &local) ||
        std::strftime(buffer, kDateTextSize, "%A, %B %d, %Y, %I:%M %p", &local) == 0)
        buffer[0] = '\0';
}

uint32_t ChooseColour(uint32_t colour)
{
    static uint32_t customColours[16] = {};
    uint32_t chosen = colour & 0x00FFFFFFu;
    if (!platform::ChooseColourDialog(chosen, customColours))
        return colour;
    // For example, 0x80112233 with 0x445566 chosen gives 0x80445566.
    return (colour & 0xFF000000u) | (chosen & 0x00FFFFFFu);
}

char16_t* DuplicateWideString(const char16_t* text)
{
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    // The extra unit is the terminator, which memcpy copies along with the text.
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (copy)
        std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    return copy;
}

// Bounded formatting for FormatAppend.
#include "utils/DebugTrace.h"

#include <cstdio>
#include <memory>

// Prints the arguments into a temporary heap buffer and appends the text up to its terminator; a
// null format leaves the string unchanged.
void FormatAppend(const void*, std::string& text, const char* format, ...)
{
    if (format == nullptr)
        return;
    constexpr size_t kBufferSize = 65536;
    auto buffer = std::make_unique<char[]>(kBufferSize);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.get(), kBufferSize, format, args);
    va_end(args);
    text += buffer.get();
}

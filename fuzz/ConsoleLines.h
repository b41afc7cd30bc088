// Splits a fuzz input into console lines at its newlines, at most a given number of them, for the targets
// that run typed command lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Calls run(line) with each line of the input (without its newline) until maxLines have run.
template <typename Run> void ForEachConsoleLine(const uint8_t* data, size_t size, size_t maxLines, Run&& run)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (size_t lines = 0; lines < maxLines && start < input.size(); ++lines) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        run(input.substr(start, end - start));
        start = end + 1;
    }
}

// Fuzzes the regular-expression compiler and matcher, and wildcard patterns: the input is an expression,
// a NUL byte and a text to match.
#include "utils/RegExp.h"
#include "utils/WildcardPattern.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string expression = input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);

    if (auto program = RegExp::Compile(expression.c_str())) {
        RegExp::Execute(program.get(), text.c_str());
        RegExp::Execute(program.get(), expression.c_str());
    }
    WildcardPattern pattern(expression.c_str());
    pattern.Matches(text.c_str());
    return 0;
}

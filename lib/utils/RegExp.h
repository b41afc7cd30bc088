// Compiled regular expressions: a byte program built in two passes and a backtracking matcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One compiled expression. The node bytes begin with a magic byte; each node is an opcode, a 16-bit
// big-endian offset to the next node and, for literals and sets, a NUL-terminated operand.
struct RegProgram {
    static constexpr int kGroups = 10;
    static constexpr uint8_t kMagic = 0234;

    // Positions of the last match: entry 0 is the whole match, 1 to 9 the parenthesised groups.
    const char* startp[kGroups] = {};
    const char* endp[kGroups] = {};
    char start = '\0';          // every match begins with this byte, or '\0' when unknown
    bool anchored = false;      // matches only at the start of the text
    std::ptrdiff_t mustAt = -1; // offset in code of a literal every match contains, or -1
    std::size_t mustLength = 0;
    std::unique_ptr<uint8_t[]> code;
    std::size_t codeSize = 0;
};

// Receives every error text of compiling and matching. By default it does nothing, so errors show only as
// a null program or a failed match; a handler can be installed to see them.
void RegExpError(const char* message);
using RegExpErrorHandler = void (*)(const char* message);
// Installs the handler (null restores the silent default) and returns the previous one.
RegExpErrorHandler SetRegExpErrorHandler(RegExpErrorHandler handler);

// Owns one compiled program.
class RegExp {
public:
    explicit RegExp(std::unique_ptr<RegProgram> program) : m_program(std::move(program)) {}

    // The compiled program of the expression, or null on any error (reported through RegExpError).
    static std::unique_ptr<RegProgram> Compile(const char* expression);
    // 1 when the expression matches somewhere in the text, recording the match positions in the program.
    static int Execute(RegProgram* program, const char* text);

    bool Matches(const char* text) { return Execute(m_program.get(), text) == 1; }
    RegProgram* Program() const { return m_program.get(); }

private:
    std::unique_ptr<RegProgram> m_program;
};

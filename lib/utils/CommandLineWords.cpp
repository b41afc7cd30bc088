// Splitting of command lines into words, shared by the command parsers.
#include "utils/CommandLineWords.h"

namespace {

// Splits a line with a small state machine that reads one character at a time and pushes a word at
// each blank outside quotes.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

void SplitCommandLine(std::string_view line, std::vector<std::string>& words)
{
    enum class State { Between, InWord, Escape, Quoted };
    words.clear();
    State state = State::Between;
    std::string word;
    for (const char c : line) {
        if (c == '\n')
            break;
        switch (state) {
        case State::Between:
            if (IsBlank(c))
                break;
            state = State::InWord;
            [[fallthrough]];
        case State::InWord:
            // A quote doesn't start or end a word, it only shields blanks: a"b c"d is the one word
            // ab cd, and "" alone is an empty word. Inside quotes a backslash is an ordinary
            // character.
            if (c == '"') {
                state = State::Quoted;
            } else if (c == '\\') {
                state = State::Escape;
            } else if (IsBlank(c)) {
                words.push_back(std::move(word));
                word.clear();
                state = State::Between;
            } else {
                word += c;
            }
            break;
        case State::Escape:
            word += c == 'f' ? '\f' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
            state = State::InWord;
            break;
        case State::Quoted:
            if (c == '"')
                state = State::InWord;
            else
                word += c;
            break;
        }
    }
    // The last word has no blank after it. An unclosed quote keeps its text, and a lone backslash
    // at the end is dropped.
    if (state != State::Between)
        words.push_back(std::move(word));
}

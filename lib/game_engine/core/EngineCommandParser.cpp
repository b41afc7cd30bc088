// Tokenizing, dispatch and replay of engine keyword lines and keyword list files.
#include "game_engine/core/EngineCommandParser.h"
#include "utils/CommandLineWords.h"

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineHost.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns text into calls on registered handlers. Files and scripts are cut into bounded lines,
// which go through ExecuteLines and ExecuteLine to the tokenizer; Dispatch then looks up the first
// token and calls the handler stored for it. The current token list and the two secure slots are
// shared by nested runs, so Dispatch sets the list aside during a call and ExecuteFileAs puts the
// slots back. The table holds plain handler pointers, so a handler must be removed before it is
// destroyed.
EngineCommandParser* g_parser = nullptr;

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

EngineCommandParser::EngineCommandParser()
{
    // The parser constructed last becomes the registered one.
    g_parser = this;
}

EngineCommandParser::~EngineCommandParser()
{
    // A later parser may have taken over the registration; destroying an earlier one must not
    // clear it.
    if (g_parser == this)
        g_parser = nullptr;
}

EngineCommandParser* EngineCommandParser::Get()
{
    return g_parser;
}

void EngineCommandParser::AddToken(const char* keyword, int id, EngineCommandHandler* handler)
{
    const InternedName name(keyword);
    if (!m_keywords.try_emplace(name, Entry{id, handler}).second)
        LogWrite(LOG_ERROR, "EngineCommandParser", "AddToken", "Attempted to add the same token (%s) twice!!",
                 name.Text());
}

void EngineCommandParser::RemoveToken(const char* keyword)
{
    const InternedName name(keyword);
    if (m_keywords.erase(name) == 0)
        LogWrite(LOG_ERROR, "EngineCommandParser", "RemoveToken",
                 "Attempted to remove token %s that didn't exist!", name.Text());
}

void EngineCommandParser::RemoveHandler(EngineCommandHandler* handler)
{
    std::erase_if(m_keywords, [handler](const auto& entry) { return entry.second.handler == handler; });
    // The slots hold plain pointers too, and a handler's destructor comes through here, so a slot
    // must not keep its address.
    if (m_secure1 == handler)
        m_secure1 = nullptr;
    if (m_secure2 == handler)
        m_secure2 = nullptr;
}

bool EngineCommandParser::ExecuteText(const char* format, ...)
{
    if (!format)
        return true;
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // A negative length means that formatting failed, so the buffer is not executed. Longer text
    // is not a failure: it arrives cut to 16383 characters.
    if (length < 0)
        return true;
    return ExecuteLines(text);
}

bool EngineCommandParser::ExecuteLines(std::string_view text)
{
    if (text.size() >= kTextSize)
        text = text.substr(0, kTextSize - 1);
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        if (end > start) {
            // ExecuteLine lower-cases in place and needs a terminator, so it gets a copy and the
            // caller's text stays unchanged.
            line.assign(text.substr(start, end - start));
            ExecuteLine(line.data());
        }
        // A run of line breaks is passed over as one: "a\r\n\r\nb" gives the two lines a and b.
        start = end;
        while (start < text.size() && IsLineBreak(text[start]))
            ++start;
    }
    return true;
}

bool EngineCommandParser::ExecuteLine(char* text)
{
    if (!text || !*text)
        return false;
    char* end = text;
    // The loop leaves end on the terminator, which closes the range handed to Tokenize.
    for (; *end; ++end)
        *end = AsciiToLower(*end);
    Tokenize(text, end);
    return Dispatch();
}

bool EngineCommandParser::Dispatch()
{
    if (m_tokens.Count() == 0)
        return false;
    const auto found = m_keywords.find(InternedName(m_tokens.Get(0).c_str()));
    if (found == m_keywords.end())
        return false;
    const Entry entry = found->second;
    // With slot 1 empty every handler passes, whatever slot 2 holds.
    if (m_secure1 && entry.handler != m_secure1 && (!m_secure2 || entry.handler != m_secure2))
        return false;
    if (m_tokens.Count() > kMaxTokens)
        return false;

    // The handler may run further lines through the parser, which replace the current list: the tokens it
    // was given stay with this call until it returns.
    EngineTokenList tokens;
    tokens.Swap(m_tokens);
    // One element more than the token limit, so that 31 tokens still leave room for the closing
    // null.
    const char* argv[kMaxTokens + 1];
    const int argc = static_cast<int>(tokens.Count());
    for (int i = 0; i < argc; ++i)
        argv[i] = tokens.Get(i).c_str();
    argv[argc] = nullptr;
    entry.handler->Execute(entry.id, argc, argv);
    // Puts this line's tokens back and drops what a nested line left, so GetTokens shows this line
    // again.
    m_tokens.Swap(tokens);
    return true;
}

bool EngineCommandParser::Execute(InternedName keyword, int argc, const char* const* argv)
{
    const auto found = m_keywords.find(keyword);
    if (found == m_keywords.end())
        return false;
    found->second.handler->Execute(found->second.id, argc, argv);
    return true;
}

bool EngineCommandParser::ExecuteFile(const char* fileName)
{
    EngineHost* host = GetEngineHost();
    const InternedName name(fileName);
    std::vector<char> data;
    // An empty file counts as not read.
    if (!host || !host->ReadFile(name.Text(), data) || data.empty())
        return false;
    ExecuteBoundedLines(std::string_view(data.data(), data.size()), name.Text(), true);
    return true;
}

bool EngineCommandParser::ExecuteFileAs(EngineCommandHandler* handler, const char* fileName)
{
    EngineCommandHandler* const previous1 = m_secure1;
    EngineCommandHandler* const previous2 = m_secure2;
    // Both slots are replaced, so a handler permitted outside is shut out meanwhile. Unlike in
    // SecureScope, a null handler clears the slots and lifts the restriction for this file.
    SetSecureHandlers(handler, nullptr);
    const bool read = ExecuteFile(fileName);
    SetSecureHandlers(previous1, previous2);
    return read;
}

bool EngineCommandParser::ExecuteScript(const char* text)
{
    if (text)
        ExecuteBoundedLines(text, "script", false);
    return true;
}

void EngineCommandParser::ExecuteBoundedLines(std::string_view text, const char* source, bool skipComments)
{
    // Lines end at line feeds; a carriage return before one stays in the line and ends it there. A line is
    // executed as it stands, never as a format.
    char line[kLineSize];
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos)
            stop = text.size();
        // Empty and skipped lines count too, which keeps the logged number in step with the text.
        ++lineNumber;
        // A terminator inside the data ends the line as well.
        const size_t length = strnlen(text.data() + start, stop - start);
        // Just a "#" in the first column marks a comment; after a space it is part of a command
        // line.
        if (length > 0 && !(skipComments && text[start] == '#')) {
            // The buffer has 1024 bytes: 1023 characters fit with the terminator, 1024 are
            // skipped.
            if (length >= sizeof(line)) {
                LogWrite(LOG_ERROR, "EngineCommandParser", "ExecuteLines",
                         "%s line %d is longer than %zu characters and was skipped", source, lineNumber,
                         sizeof(line) - 1);
            } else {
                std::memcpy(line, text.data() + start, length);
                line[length] = '\0';
                ExecuteLines(std::string_view(line, length));
            }
        }
        // Steps over the line feed. After a last line without one, start is one past the size and
        // the loop ends.
        start = stop + 1;
    }
}

void EngineCommandParser::Tokenize(const char* begin, const char* end)
{
    Tokenize(begin, end, m_tokens);
}

// Leaves the parser's own list alone, so text can be tokenized without disturbing the current
// command.
void EngineCommandParser::Tokenize(const char* begin, const char* end, EngineTokenList& tokens)
{
    std::vector<std::string> words;
    SplitCommandLine(std::string_view(begin, static_cast<size_t>(end - begin)), words);
    tokens.Assign(std::move(words));
}

// Tokenising, dispatch with the secure-handler restriction, and batch files.
#include "utils/CommandParser.h"
#include "utils/CommandLineWords.h"

#include "utils/CommandHandler.h"
#include "utils/CommandParserBuiltins.h"
#include "utils/DebugTrace.h"
#include "utils/FileSource.h"
#include "utils/LogSink.h"
#include "utils/OutputLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Runs command text: it is cut into lines, each line into tokens, and the first token is looked up
// in a map that leads to the handler that registered it. The built-in commands are created when
// text is first run. A handler may run further commands from its callback, so m_tokens can change
// during a dispatch, and m_runningBatches lists the batch files in progress. Handlers are held as
// bare pointers, so their tokens must be removed before they are destroyed.
CommandParser* g_parser = nullptr;

// Tokens go through "%s" because they may hold percent signs, which must not be taken as a format.
void TraceTokens(const char* heading, const std::vector<std::string>& tokens)
{
    OutputLog* log = GetOutputLog();
    DebugPrint(log, "%s", heading);
    for (const std::string& token : tokens)
        DebugPrint(log, "%s ", token.c_str());
    DebugPrint(log, "\n");
}

} // namespace

CommandParser::CommandParser()
{
    if (!g_parser)
        g_parser = this;
}

CommandParser::~CommandParser()
{
    // The built-ins go first, while the map and the global pointer still stand: the CommandHandler
    // destructor removes its tokens through Global().
    m_builtins.reset();
    m_tokenMap.clear();
    if (g_parser == this)
        g_parser = nullptr;
}

CommandParser* CommandParser::Global()
{
    return g_parser;
}

void CommandParser::EnsureBuiltins()
{
    if (!m_builtins)
        m_builtins = std::make_unique<CommandParserBuiltins>(*this);
}

bool CommandParser::Execute(const char* format, ...)
{
    if (format == nullptr)
        return ExecuteLine("");
    char text[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // vsnprintf returns the full length even when it had to cut the text, so 16,383 bytes still
    // run and 16,384 are refused. Nothing of a cut text is run, since its last command could mean
    // something else. A negative length is a formatting error.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text)) {
        LogWrite(LOG_ERROR, "CommandParser", "Execute",
                 "Command text of %d bytes is longer than %zu; not run", length, sizeof(text) - 1);
        return true;
    }
    EnsureBuiltins();
    RunLines(std::string_view(text, static_cast<size_t>(length)));
    return true;
}

bool CommandParser::ExecuteLine(std::string_view text)
{
    EnsureBuiltins();
    RunLines(text);
    return true;
}

// A run of line ends counts as one break, so empty lines are never dispatched. An unknown command
// doesn't stop the lines after it.
void CommandParser::RunLines(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end > pos) {
            Tokenize(text.substr(pos, end - pos));
            Dispatch(m_tokens);
        }
        while (end < text.size() && (text[end] == '\r' || text[end] == '\n'))
            ++end;
        pos = end;
    }
}

void CommandParser::Tokenize(std::string_view line)
{
    SplitCommandLine(line, m_tokens);
}

bool CommandParser::Dispatch(const std::vector<std::string>& tokens)
{
    // A command's name never holds a NUL: a word with one (from a script's bytes) names no command, not the
    // one its first part spells.
    if (tokens.empty() || tokens[0].find('\0') != std::string::npos)
        return false;
    const auto found = m_tokenMap.find(InternedName(tokens[0].c_str()));
    if (found == m_tokenMap.end())
        return false;
    const Entry entry = found->second;

    // Built-in commands skip both the trace and the restriction. Without a first secure handler
    // the command is only traced and still runs, even if a second one is set.
    if (!m_builtins || entry.handler != m_builtins.get()) {
        if (!m_secure1) {
            TraceTokens("Unsecured Command:\n", tokens);
        } else if (entry.handler != m_secure1 && !(m_secure2 && entry.handler == m_secure2)) {
            TraceTokens("Security Violation for Command:\n", tokens);
            // A refused command counts as handled, so the caller can't tell it from one that ran.
            return true;
        }
    }

    // The handler gets its own copy: commands it runs reuse the parser's token vector.
    const std::vector<std::string> args(tokens);
    entry.handler->CommandCallback(entry.id, args);
    return true;
}

// Doesn't create the built-ins and ignores the secure handlers. The token isn't put in front of
// the arguments; the caller supplies it as arguments[0].
bool CommandParser::ExecuteArgs(InternedName token, int count, const char* const* arguments)
{
    const auto found = m_tokenMap.find(token);
    if (found == m_tokenMap.end())
        return false;
    // Argument vectors come from compiled data files: they reach registered handlers only, never the
    // built-in commands (a data record must not be able to run "batch").
    if (m_builtins && found->second.handler == m_builtins.get())
        return false;
    std::vector<std::string> args;
    // A negative count would turn into a huge size, so it reserves nothing and the handler gets an
    // empty vector.
    args.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        args.emplace_back(arguments[i] ? arguments[i] : "");
    const Entry entry = found->second;
    entry.handler->CommandCallback(entry.id, args);
    return true;
}

void CommandParser::AddToken(InternedName token, int id, CommandHandler* handler)
{
    // Refusing null here lets the dispatch call a found handler without a check.
    if (!handler)
        return;
    // emplace leaves an existing entry alone and reports false, so a second registration only
    // leaves a trace message.
    if (!m_tokenMap.emplace(token, Entry{id, handler}).second)
        DebugPrint(GetOutputLog(), "Attempted to add the same token (%s) twice!!\n", token.Text());
}

void CommandParser::RemoveHandlerTokens(CommandHandler* handler)
{
    std::erase_if(m_tokenMap, [handler](const auto& item) { return item.second.handler == handler; });
}

void CommandParser::SetSecureHandlers(CommandHandler* first, CommandHandler* second)
{
    m_secure1 = first;
    m_secure2 = second;
}

bool CommandParser::RunBatch(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return false;
    const InternedName name(args[1].c_str());
    // With 32 files running, a 33rd is refused.
    if (m_runningBatches.size() >= kMaxBatchDepth) {
        LogWrite(LOG_ERROR, "CommandParser", "RunBatch", "Batch file %s nested deeper than %d files; not run",
                 name.Text(), kMaxBatchDepth);
        return false;
    }
    if (std::find(m_runningBatches.begin(), m_runningBatches.end(), name) != m_runningBatches.end()) {
        LogWrite(LOG_ERROR, "CommandParser", "RunBatch", "Batch file %s is already running; not run again",
                 name.Text());
        return false;
    }
    std::string contents;
    if (!m_fileSource || !m_fileSource->ReadWholeFile(name, contents))
        return false;

    // Added only after the file was read, so each early return leaves the list as it was. The
    // entry stays until the last line has run, which is how a nested call finds this file.
    m_runningBatches.push_back(name);
    // Lines end at a line feed (or a NUL); a carriage return stays with its line and ends it when it runs.
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < contents.size()) {
        size_t end = pos;
        while (end < contents.size() && contents[end] != '\n' && contents[end] != '\0')
            ++end;
        // Counted before any line is skipped, so empty lines and comments are included in the
        // number that is logged.
        ++lineNumber;
        const std::string_view line(contents.data() + pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // The size includes a terminator, so 1,023 bytes is the longest line that runs. A longer
        // one is skipped and the file goes on.
        if (line.size() >= kBatchLineSize) {
            LogWrite(LOG_ERROR, "CommandParser", "RunBatch",
                     "Line %d of batch file %s is longer than %zu bytes; not run", lineNumber, name.Text(),
                     kBatchLineSize - 1);
            continue;
        }
        ExecuteLine(line);
    }
    m_runningBatches.pop_back();
    return true;
}

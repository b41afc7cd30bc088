// The console command language: lines of a command token and its arguments, dispatched to the handler
// that registered the token, and batch files of such lines.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CommandHandler;
class CommandParserBuiltins;
class FileSource;

class CommandParser {
public:
    // Size of the buffer that Execute formats into; a longer text is refused.
    static constexpr size_t kFormatBufferSize = 16384;
    // Size of a batch line with its terminator; a longer line is refused.
    static constexpr size_t kBatchLineSize = 1024;
    // Batch files may run batch files to this depth; deeper "batch" lines are refused. A file that is already
    // running is refused too, so a file that runs itself (directly or through others) ends at once.
    static constexpr int kMaxBatchDepth = 32;

    // The first parser constructed while none exists becomes the global one, until it is destroyed.
    CommandParser();
    ~CommandParser();
    CommandParser(const CommandParser&) = delete;
    CommandParser& operator=(const CommandParser&) = delete;

    // The global parser, or null.
    static CommandParser* Global();

    // Formats the text (for callers with constant formats) and runs each of its lines; returns true.
    bool Execute(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Runs each line of a ready text, which is never taken as a format. Typed lines, batch lines and every
    // line built from outside text come here. Returns true.
    bool ExecuteLine(std::string_view text);

    // Replaces the token vector with the tokens of one line.
    void Tokenize(std::string_view line);
    const std::vector<std::string>& Tokens() const { return m_tokens; }

    // Runs one tokenised line: false when there is no token or the token is unknown, true otherwise (also
    // when the command was refused by the restriction).
    bool Dispatch(const std::vector<std::string>& tokens);

    // Runs a token with ready arguments on its handler, without restriction (by convention arguments[0] is
    // the token itself). False when the token is unknown.
    bool ExecuteArgs(InternedName token, int count, const char* const* arguments);

    // Registers a token for a handler; a token already registered keeps its first registration.
    void AddToken(InternedName token, int id, CommandHandler* handler);
    // Removes every token of the handler.
    void RemoveHandlerTokens(CommandHandler* handler);
    bool HasToken(InternedName token) const { return m_tokenMap.count(token) != 0; }

    // While first is set, only commands of first (or of second, when set) run; built-in commands always run.
    void SetSecureHandlers(CommandHandler* first, CommandHandler* second);
    CommandHandler* SecureHandler1() const { return m_secure1; }
    CommandHandler* SecureHandler2() const { return m_secure2; }

    // Runs the file named by args[1] line by line; false when it can't be read.
    bool RunBatch(const std::vector<std::string>& args);

    // The source of batch files (the file database); without one, no batch file can be read.
    void SetFileSource(FileSource* source) { m_fileSource = source; }
    FileSource* GetFileSource() const { return m_fileSource; }

    bool WarningsEnabled() const { return m_warnings; }
    void SetWarnings(bool enabled) { m_warnings = enabled; }

private:
    struct Entry {
        int id;
        CommandHandler* handler;
    };

    void EnsureBuiltins();
    void RunLines(std::string_view text);

    std::vector<std::string> m_tokens;
    std::unique_ptr<CommandParserBuiltins> m_builtins;
    std::map<InternedName, Entry> m_tokenMap;
    bool m_warnings = true;
    CommandHandler* m_secure1 = nullptr;
    CommandHandler* m_secure2 = nullptr;
    FileSource* m_fileSource = nullptr;
    std::vector<InternedName> m_runningBatches; // outermost first
};

// The engine's keyword-command dispatcher: tokenizes keyword lines and hands them to registered handlers.
#pragma once

#include "game_engine/core/EngineTokenList.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

class EngineCommandHandler;

// One parser for the whole engine, created before any keyword handler and registered while it lives. It has
// no built-in commands: every keyword belongs to one handler. Unknown keywords, refused handlers and lines of
// 32 or more tokens are dropped silently.
class EngineCommandParser {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Commandparser;
    // The formatted text of ExecuteText, with its terminator.
    static constexpr size_t kTextSize = 16384;
    // A line of a keyword list file, with its terminator.
    static constexpr size_t kLineSize = 1024;
    // The keyword and at most 30 arguments.
    static constexpr size_t kMaxTokens = 31;

    EngineCommandParser();
    ~EngineCommandParser();
    EngineCommandParser(const EngineCommandParser&) = delete;
    EngineCommandParser& operator=(const EngineCommandParser&) = delete;

    // The registered parser, or null.
    static EngineCommandParser* Get();

    // Enters the keyword for the handler; a keyword already registered (by any handler) keeps its first entry
    // and is reported.
    void AddToken(const char* keyword, int id, EngineCommandHandler* handler);
    void RemoveToken(const char* keyword);
    void RemoveHandler(EngineCommandHandler* handler);

    // While slot 1 is set only the handlers in the two slots may run from lines. Callers set them around one
    // replay and clear both afterwards.
    void SetSecureHandlers(EngineCommandHandler* slot1, EngineCommandHandler* slot2)
    {
        m_secure1 = slot1;
        m_secure2 = slot2;
    }
    EngineCommandHandler* GetSecureHandler1() const { return m_secure1; }
    EngineCommandHandler* GetSecureHandler2() const { return m_secure2; }

    // The secure slots of one replay: restricts the lines run meanwhile to one handler and puts back the
    // slots it found when it ends, so that a replay run inside another leaves the outer restriction in force
    // afterwards. A replay without a handler of its own (null) keeps the slots it finds: it is unrestricted
    // only where nothing restricts it already. Nothing happens without a parser.
    class SecureScope {
    public:
        SecureScope(EngineCommandParser* parser, EngineCommandHandler* restrictTo) : m_parser(parser)
        {
            if (!m_parser)
                return;
            m_saved1 = m_parser->m_secure1;
            m_saved2 = m_parser->m_secure2;
            if (restrictTo)
                m_parser->SetSecureHandlers(restrictTo, nullptr);
        }
        ~SecureScope()
        {
            if (m_parser)
                m_parser->SetSecureHandlers(m_saved1, m_saved2);
        }
        SecureScope(const SecureScope&) = delete;
        SecureScope& operator=(const SecureScope&) = delete;

    private:
        EngineCommandParser* m_parser;
        EngineCommandHandler* m_saved1 = nullptr;
        EngineCommandHandler* m_saved2 = nullptr;
    };

    // Formats (a constant format only: text from files or users goes through ExecuteLines), splits the text
    // at carriage returns and line feeds and executes each line. Always true.
    bool ExecuteText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same for text that is not a format, cut to the size of the formatted text. Always true.
    bool ExecuteLines(std::string_view text);
    // Lower-cases the line in place (letters A to Z, quoted parts too), tokenizes it and dispatches it; true
    // when a handler was called.
    bool ExecuteLine(char* text);
    // Looks up the first token of the current list and calls its handler, within the secure slots and the
    // token limit.
    bool Dispatch();
    // Calls the keyword's handler directly, without the secure slots or the token limit; false when unknown.
    bool Execute(InternedName keyword, int argc, const char* const* argv);
    // Runs a keyword list file read through the engine host: one command a line, lines starting with "#"
    // skipped; a line longer than the line buffer is skipped with a log line. False when nothing was read.
    bool ExecuteFile(const char* fileName);
    // Runs a keyword list file with the handler as the only one permitted, then puts the secure slots back as
    // they were; so a list reaches only its own factory's keywords. False when nothing was read.
    bool ExecuteFileAs(EngineCommandHandler* handler, const char* fileName);
    // Runs a script text line by line (at line feeds), each line bounded like a list file's; "#" lines are
    // not skipped. Always true.
    bool ExecuteScript(const char* text);

    // Replaces the current token list with the tokens of the text (up to a line feed).
    void Tokenize(const char* begin, const char* end);
    static void Tokenize(const char* begin, const char* end, EngineTokenList& tokens);
    const EngineTokenList& GetTokens() const { return m_tokens; }

private:
    void ExecuteBoundedLines(std::string_view text, const char* source, bool skipComments);

    struct Entry {
        int id;
        EngineCommandHandler* handler;
    };

    EngineTokenList m_tokens;
    std::unordered_map<InternedName, Entry> m_keywords;
    EngineCommandHandler* m_secure1 = nullptr;
    EngineCommandHandler* m_secure2 = nullptr;
};

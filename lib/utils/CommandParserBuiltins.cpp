// The built-in commands of the command parser.
#include "utils/CommandParserBuiltins.h"

#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/OutputLog.h"

// Registers five tokens with the given parser, each with an id and this object as the handler, and
// acts on that id when the parser calls CommandCallback. The destructor withdraws the tokens
// through the same reference, so the parser must outlive this object.
CommandParserBuiltins::CommandParserBuiltins(CommandParser& parser) : m_parser(parser)
{
    // Registered in this order; a token another handler registered first keeps that handler.
    m_parser.AddToken(InternedName("batch"), Batch, this);
    m_parser.AddToken(InternedName("rem"), Rem, this);
    m_parser.AddToken(InternedName("cp_warn"), Warn, this);
    m_parser.AddToken(InternedName("cp_nowarn"), NoWarn, this);
    m_parser.AddToken(InternedName("timed"), Timed, this);
}

CommandParserBuiltins::~CommandParserBuiltins()
{
    m_parser.RemoveHandlerTokens(this);
}

void CommandParserBuiltins::CommandCallback(int id, const std::vector<std::string>& args)
{
    switch (id) {
    case Batch:
        // The token itself is args[0], so a size of 2 means one argument followed it.
        if (args.size() >= 2)
            m_parser.RunBatch(args);
        break;
    case Rem: {
        std::string remark;
        // Starts at the token, so "rem a b" is echoed as "rem a b " with a trailing space.
        for (const std::string& token : args)
            remark += token + ' ';
        DebugPrint(GetOutputLog(), "%s\n", remark.c_str());
        break;
    }
    case NoWarn:
        DebugPrint(GetOutputLog(), "CommandParser warnings disabled.\n");
        m_parser.SetWarnings(false);
        break;
    case Warn:
        DebugPrint(GetOutputLog(), "CommandParser warnings enabled.\n");
        m_parser.SetWarnings(true);
        break;
    case Timed:
    default:
        break;
    }
}

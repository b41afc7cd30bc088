// The command parser's own commands: batch, rem, cp_warn, cp_nowarn and timed.
#pragma once

#include "utils/CommandHandler.h"

class CommandParser;

class CommandParserBuiltins final : public CommandHandler {
public:
    enum Command { Batch = 0, Rem = 1, NoWarn = 2, Warn = 3, Timed = 4 };

    explicit CommandParserBuiltins(CommandParser& parser);
    ~CommandParserBuiltins() override;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

private:
    CommandParser& m_parser;
};

// The client's UI script engine: the first word of a script line that names no property of the widget runs
// as a console command.
#pragma once

#include "ui/core/UIScriptEngine.h"

class CommandParser;

class ClientScriptEngine : public UIScriptEngine {
public:
    // Commands go to the given parser, or to the global one while none is given.
    explicit ClientScriptEngine(CommandParser* parser = nullptr) : m_parser(parser) {}

    // For the first node of a line: the node's text and the texts down its chain of right operands (words
    // that named properties of the widget have become their values) are handed to the console as one token
    // vector. They are never split again, so a value with blanks, quotes or line ends stays one argument.
    // The console runs it unrestricted; whatever restriction was in force comes back afterwards.
    bool ExecuteCommand(UIScriptNode* node, UIWidget* context) override;

private:
    CommandParser* m_parser;
};

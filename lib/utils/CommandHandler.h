// The base of every console-command owner: it registers its tokens and receives each command by id.
#pragma once

#include "utils/InternedName.h"

#include <string>
#include <vector>

class CommandHandler {
public:
    CommandHandler() = default;
    // Removes this handler's tokens from the global parser, so a destroyed handler is never called.
    virtual ~CommandHandler();
    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;

    // Runs command id. args[0] is the command token as written on the line, args[1...] its arguments.
    virtual void CommandCallback(int id, const std::vector<std::string>& args) = 0;

protected:
    // Registers the token with id for this handler in the global parser; a token already registered by any
    // handler keeps its first registration.
    void AddToken(InternedName token, int id);
};

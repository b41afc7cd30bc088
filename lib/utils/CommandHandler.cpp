// Token registration and withdrawal through the global parser.
#include "utils/CommandHandler.h"

#include "utils/CommandParser.h"
#include "utils/LogSink.h"

// Ties a handler's tokens to its lifetime: the parser keeps bare handler pointers, so they are
// withdrawn here, unless the parser went first and Global() is null.
CommandHandler::~CommandHandler()
{
    if (CommandParser* parser = CommandParser::Global())
        parser->RemoveHandlerTokens(this);
}

void CommandHandler::AddToken(InternedName token, int id)
{
    CommandParser* parser = CommandParser::Global();
    if (!parser) {
        LogWrite(LOG_ERROR, "CommandHandler", "AddToken", "No command parser for the token %s", token.Text());
        return;
    }
    parser->AddToken(token, id, this);
}

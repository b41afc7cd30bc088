// Keyword registration and removal of engine keyword families.
#include "game_engine/core/EngineCommandHandler.h"

#include "game_engine/core/EngineCommandParser.h"
#include "utils/LogSink.h"

// Ties a handler's registrations to its lifetime, so that the parser's table keeps no pointer to a
// destroyed handler.
EngineCommandHandler::~EngineCommandHandler()
{
    // Without a parser there is no keyword table to clean up.
    if (EngineCommandParser* parser = EngineCommandParser::Get())
        parser->RemoveHandler(this);
}

void EngineCommandHandler::AddToken(const char* keyword, int id)
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    if (!parser) {
        LogWrite(LOG_ERROR, "EngineCommandHandler", "AddToken", "No engine command parser for the keyword %s",
                 keyword ? keyword : "(null)");
        return;
    }
    parser->AddToken(keyword, id, this);
}

// The addendum: edits laid over the engine's compiled assets, kept in the keyword list "addendum.lst".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once when the engine's resources start, and its list run at once. Until addendum packages land the
// family registers no keywords, so the list's lines find no handler.
class AddendumFactory : public EngineCommandHandler, public EngineSingleton<AddendumFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Addendumfactory;
    static constexpr const char* kListName = "addendum.lst";

    bool Execute(int, int, const char* const*) override { return false; }

    // Runs "addendum.lst" with this factory as the only permitted handler; false when the list was not read.
    bool Load()
    {
        EngineCommandParser* parser = EngineCommandParser::Get();
        return parser && parser->ExecuteFileAs(this, kListName);
    }
};

// The decal packages and the decals placed on the world's surfaces; keyword family "decal_" of "decals.lst".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

// Made once at engine start-up; its list is run when the engine's resources start. Until decals land the
// family registers no keywords, so the list's lines find no handler.
class DecalFactory : public EngineCommandHandler, public EngineSingleton<DecalFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Decalfactory;
    static constexpr const char* kListName = "decals.lst";

    bool Execute(int, int, const char* const*) override { return false; }

    // Runs "decals.lst" with this factory as the only permitted handler; false when the list was not read.
    bool LoadList()
    {
        EngineCommandParser* parser = EngineCommandParser::Get();
        return parser && parser->ExecuteFileAs(this, kListName);
    }
};

// Mission script engine: the executor of the "$" lines and the dispatch of each line to its builder.
#include "utils/LogSink.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptKeywords.h"

#include <variant>

void MissionScript::CommandCallback(int id, const std::vector<std::string>& args)
{
    stopped = false;
    ScriptValues values;
    if (!ConvertMissionArguments(*this, id, args, values))
        return;
    if (m_builderSink != nullptr)
        m_builderSink->BuildKeyword(id, values);
    else
        BuildKeyword(id, values);
}

void MissionScript::BuildKeyword(int32_t id, const ScriptValues& values)
{
    // The keywords that change the engine itself.
    switch (id) {
    case kBegin:
        BuildBegin(std::get<std::string>(values[0]));
        return;
    case kCps:
        SetCharsPerSecond(std::get<int32_t>(values[0]));
        return;
    case kTimeoutScript:
        SetTimeoutScript(std::get<std::string>(values[0]));
        return;
    case kInactivityTimer:
        inactivityTimeout = std::get<int32_t>(values[0]);
        return;
    case kEnd:
        return;
    default:
        break;
    }

    // Every other keyword appends to the root, which only "$begin" makes.
    if (rootEvent == nullptr) {
        const MissionKeyword* keyword = FindMissionKeyword(id);
        LogWrite(LOG_INFO, "MissionScript", "BuildKeyword", "%s before any $begin: line dropped",
                 keyword != nullptr ? keyword->token : "?");
        return;
    }
    switch (id) {
    case kSync:
        BuildSync();
        return;
    case kWait:
        BuildWait(std::get<int32_t>(values[0]));
        return;
    case kPlay:
        BuildPlay(std::get<std::string>(values[0]), std::get<int32_t>(values[1]));
        return;
    case kQuit:
        BuildQuit();
        return;
    case kFreeze:
        BuildFreeze(std::get<bool>(values[0]));
        return;
    case kThaw:
        BuildThaw();
        return;
    case kLevelUp:
        BuildLevelUp();
        return;

    // ---- The builders of the text, page and widget actions, the player-event waits, the player action
    // waits and locks, the respawn, drop-pod and zone actions, the map actions and the object and avatar
    // actions join here. Until they do, their lines are parsed (counts and conversions checked above) and
    // dropped without an event.
    default:
        return;
    }
}

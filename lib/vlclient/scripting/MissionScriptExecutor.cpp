// Mission script engine: the executor of the "$" lines and the dispatch of each line to its builder.
#include "utils/LogSink.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptKeywords.h"

#include <variant>

// Takes one script line, as a keyword id with its text arguments, to the builder that carries it
// out. The arguments first become typed values, and a line that fails this is dropped. The values
// then go to the builder sink if one is set, and otherwise down a chain: engine settings, the root
// event's own keywords, the player actions, and last the staging ones. Everything past the engine
// settings needs the root event to exist. Values are read by position and type, so the conversion
// and the cases here must agree on both.
void MissionScript::CommandCallback(int id, const std::vector<std::string>& args)
{
    // Cleared before the conversion, so even a line whose arguments are refused leaves the engine
    // no longer stopped.
    stopped = false;
    ScriptValues values;
    if (!ConvertMissionArguments(*this, id, args, values))
        return;
    // The sink takes the place of BuildKeyword instead of adding to it: with a sink set, the root
    // check below isn't reached from here.
    if (m_builderSink != nullptr)
        m_builderSink->BuildKeyword(id, values);
    else
        BuildKeyword(id, values);
}

// Works in two stages around the root check. A keyword that must work before "$begin" belongs in
// the first switch; one that appends to the root belongs after the check.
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
    // Nothing to build, but the case must stay in this switch: without a root, "$end" would
    // otherwise be logged as a dropped line.
    case kEnd:
        return;
    default:
        break;
    }

    // Every other keyword appends to the root, which only "$begin" makes.
    if (rootEvent == nullptr) {
        // Looked up only to name the keyword in the log; an id that isn't found is logged as "?".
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

    // ---- The text, page and widget actions, the player-event waits, the player action waits and locks,
    // then the respawn, drop-pod and zone actions, the map actions and the object and avatar actions.
    default:
        break;
    }
    // A true result means the keyword was handled there, so the staging switch sees only what that
    // call declined.
    if (BuildPlayerActionKeyword(id, values))
        return;
    BuildStagingKeyword(id, values);
}

// Last link of the chain, reached only with a root event when called from BuildKeyword. An id that
// matches no case is ignored without a log line.
void MissionScript::BuildStagingKeyword(int32_t id, const ScriptValues& values)
{
    // The explicit return type keeps this a reference into values; a plain lambda would copy the
    // string. In all three helpers std::get throws std::bad_variant_access if the value holds
    // another type.
    const auto text = [&values](size_t i) -> const std::string& { return std::get<std::string>(values[i]); };
    const auto number = [&values](size_t i) { return std::get<int32_t>(values[i]); };
    const auto real = [&values](size_t i) { return std::get<float>(values[i]); };
    switch (id) {
    case kShowRespawn:
        BuildShowRespawn();
        return;
    case kWaitOnRespawn:
        BuildWaitOnRespawn(number(0));
        return;
    case kChangeSpawnPoint:
        BuildChangeSpawnPoint(number(0), std::get<bool>(values[1]), real(2), real(3), real(4));
        return;
    case kShowDropPodUI:
        BuildShowDropPodUi(number(0));
        return;
    case kLaunchDropPod:
        BuildLaunchDropPod();
        return;
    case kWaitUntilDropZone:
        BuildWaitUntilDropZone();
        return;
    case kZone:
        BuildZone(number(0));
        return;
    case kWaitUntilZone:
        BuildWaitUntilZone(number(0));
        return;
    case kShowMissionSelection:
        BuildShowMissionSelection();
        return;
    case kSetWaypoint:
        BuildSetWaypoint(real(0), real(1), real(2), number(3));
        return;
    case kWaitWaypoint:
        BuildWaitWaypoint(real(0));
        return;
    case kSelectContinent:
        BuildSelectContinent(number(0));
        return;
    case kWaitUntilSelectedContinent:
        BuildWaitUntilSelectedContinent(number(0));
        return;
    case kMapZoom:
        BuildMapZoom(number(0));
        return;
    case kRadarRange:
        BuildRadarRange(real(0));
        return;
    case kSetKeyLocation:
        BuildSetKeyLocation(number(0), real(1), real(2), real(3));
        return;
    case kBuildingInfo:
        BuildBuildingInfo(text(0), number(1), number(2));
        return;
    case kCreateObject:
        BuildCreateObject(text(0), real(1), real(2), real(3), number(4), number(5));
        return;
    case kCreateAvatar:
        // Positions 0 to 8 read as text, three reals, a number, three texts and a number; changing
        // this order means changing the converted arguments too.
        BuildCreateAvatar(text(0), real(1), real(2), real(3), number(4), text(5), text(6), text(7),
                          number(8));
        return;
    case kSetAvatarArmor:
        BuildSetAvatarArmor(number(0), text(1));
        return;
    case kSetAvatarName:
        BuildSetAvatarName(number(0), text(1));
        return;
    case kSetEmpire:
        BuildSetEmpire(number(0), text(1));
        return;
    case kSetOrientation:
        BuildSetOrientation(number(0), number(1));
        return;
    case kSetPosition:
        BuildSetPosition(number(0), real(1), real(2), real(3), number(4));
        return;
    case kDestroyObject:
        BuildDestroyObject(number(0));
        return;
    case kAddCertification:
        BuildAddCertification(text(0), std::get<bool>(values[1]));
        return;
    default:
        return;
    }
}

// The "$" keywords of the mission engine: their tokens, ids and accepted argument counts, and the
// conversion of a line's arguments into the values its builder receives.
#pragma once

#include "vlclient/scripting/ScriptBuilderSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MissionScript;

struct MissionKeyword {
    const char* token;
    int32_t id;
    // Accepted counts of the arguments after the keyword; kAny as the maximum: no upper limit.
    int32_t minArguments;
    int32_t maxArguments;
};

constexpr int32_t kAnyArgumentCount = 0x7FFFFFFF;

extern const std::array<MissionKeyword, 67> kMissionKeywords;

// The keyword of the id, or null.
const MissionKeyword* FindMissionKeyword(int32_t id);

// Converts the arguments of a line (args[0] is the keyword) as the keyword's table row says; false when
// the count is not accepted, and then nothing is written. The engine answers the one lookup that needs
// the player ("$wait_until_zone -1").
bool ConvertMissionArguments(MissionScript& engine, int32_t id, const std::vector<std::string>& args,
                             ScriptValues& values);

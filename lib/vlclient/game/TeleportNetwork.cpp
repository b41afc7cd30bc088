// The teleport networks inside continents: from a warp zone's name to the name of the zone it leads to.
#include "vlclient/game/TeleportNetwork.h"

#include <cstdio>
#include <strings.h>

namespace {

struct Network {
    const char* map;
    const char* exits[3]; // clockwise
};

constexpr Network kNetworks[] = {
    {"map11", {"SE", "NE", "NW"}},
    {"map12", {"NW", "E", "SW"}},
    {"map13", {"S", "NW", "NE"}},
};

bool EqualsNoCase(std::string_view a, const char* b)
{
    const std::string_view other(b);
    return a.size() == other.size() && strncasecmp(a.data(), b, a.size()) == 0;
}

// Splits "<A>_<exit>_Tport_<C>" with a one- or two-character exit; every part fits its buffer.
bool SplitZoneName(const char* name, char (&a)[3], char (&exit)[3], char (&c)[3])
{
    if (std::sscanf(name, "%2s_%1s_Tport_%2s", a, exit, c) == 3)
        return true;
    return std::sscanf(name, "%2s_%2s_Tport_%2s", a, exit, c) == 3;
}

} // namespace

TeleportNetwork::Result TeleportNetwork::FindDestination(std::string_view mapName, const char* zoneName,
                                                         std::string& destination)
{
    char a[3] = {};
    char exit[3] = {};
    char c[3] = {};
    if (zoneName == nullptr || !SplitZoneName(zoneName, a, exit, c))
        return Result::kBadName;
    for (const Network& network : kNetworks) {
        if (!EqualsNoCase(mapName, network.map))
            continue;
        for (int i = 0; i < 3; ++i) {
            if (strcasecmp(exit, network.exits[i]) != 0)
                continue;
            char name[32];
            std::snprintf(name, sizeof name, "%s_%s_Tport_%s", a, network.exits[(i + 1) % 3], c);
            destination = name;
            return Result::kFound;
        }
        return Result::kUnknownExit;
    }
    return Result::kNoNetwork;
}

// The teleport networks inside continents: from a warp zone's name to the name of the zone it leads to.
#pragma once

#include <string>
#include <string_view>

// A warp zone's name is "<A>_<exit>_Tport_<C>": A and C are two characters, the exit one or two. The
// continents with an internal network list three exits each, clockwise; a zone leads to the zone with the
// same A and C at the next exit clockwise (the last exit wraps to the first).
class TeleportNetwork {
public:
    enum class Result {
        kFound,      // destination holds the name of the zone to go to
        kBadName,    // the zone's name has neither form: the player picks a destination himself
        kNoNetwork,  // the map has no teleport network
        kUnknownExit // the name's exit is not one of the map's exits
    };

    // The destination of the warp zone named zoneName on the map (map and exit names compare without case).
    static Result FindDestination(std::string_view mapName, const char* zoneName, std::string& destination);
};

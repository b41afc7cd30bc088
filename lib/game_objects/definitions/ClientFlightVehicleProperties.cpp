// The keyword dispatch of the client flight vehicle definition.
#include "game_objects/definitions/ClientFlightVehicleProperties.h"

namespace {

// Builds a lookup table from the header's keyword list and sends each key and text through it,
// with unmatched keys going on to the client vehicle definition.
#define CLIENT_FLIGHT_ROW(member, type, def, parser)                                                         \
    KEYWORD_ROW(ClientFlightVehicleProperties, member, parser),

const std::vector<KeywordRow<ClientFlightVehicleProperties>>& Keywords()
{
    // Built once, on the first call; the comma ending the last row is legal here.
    static const std::vector<KeywordRow<ClientFlightVehicleProperties>> rows{
        CLIENT_FLIGHT_VEHICLE_PROPERTIES_KEYWORDS(CLIENT_FLIGHT_ROW)};
    return rows;
}

} // namespace

ClientFlightVehicleProperties::~ClientFlightVehicleProperties() = default;

void ClientFlightVehicleProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        ClientVehicleProperties::SetProperty(key, text);
}

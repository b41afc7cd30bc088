// The sub-key dispatch of the client part of a vehicle seat ("mountpoint<N>_<sub-key>").
#include "game_objects/definitions/ClientVehicleSeatProperties.h"

namespace {

#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientVehicleSeatProperties, member, parser),

const std::vector<KeywordRow<ClientVehicleSeatProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientVehicleSeatProperties>> rows{
        CLIENT_VEHICLE_SEAT_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientVehicleSeatProperties::~ClientVehicleSeatProperties() = default;

void ClientVehicleSeatProperties::SetProperty(InternedName key, const char* text)
{
    // The base record sees only sub-keys the table lacks.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        VehicleSeatProperties::SetProperty(key, text);
}

namespace {

bool IsEmpty(InternedName name)
{
    // Tests for a name with no characters; the text "null" does not count as empty.
    return name.Text()[0] == 0;
}

} // namespace

InternedName ClientVehicleSeatProperties::GetMountSound(bool heavy) const
{
    // With heavy set and sound_heavy_mount left at its default, the result is "null", not
    // sound_mount. The plain sound is the fallback only when the heavy name was set to empty text.
    return heavy && !IsEmpty(sound_heavy_mount) ? sound_heavy_mount : sound_mount;
}

InternedName ClientVehicleSeatProperties::GetDismountSound(bool heavy) const
{
    // The same choice, made from the dismount pair.
    return heavy && !IsEmpty(sound_heavy_dismount) ? sound_heavy_dismount : sound_dismount;
}

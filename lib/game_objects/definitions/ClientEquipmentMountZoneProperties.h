// The client part of a vehicle's equipment mount zone ("equipmentmountzone<N>_<sub-key>"): its effects, its
// mount text and which way it faces.
#pragma once

#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_EQUIPMENT_MOUNT_ZONE_PROPERTIES_KEYWORDS(X)                                                   \
    X(effect, InternedName, "null", ParseName)                                                               \
    X(effect_na, InternedName, "null", ParseName)                                                            \
    X(mountstring, InternedName, "null", ParseName)                                                          \
    X(zorientation, int32_t, 0, ParseAngle)

class ClientEquipmentMountZoneProperties : public EquipmentMountZoneProperties {
public:
    ClientEquipmentMountZoneProperties() = default;
    ~ClientEquipmentMountZoneProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_EQUIPMENT_MOUNT_ZONE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};

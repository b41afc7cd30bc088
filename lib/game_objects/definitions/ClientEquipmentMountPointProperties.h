// The client part of a vehicle's equipment mount point ("equipmentmountpoint<N>_<sub-key>"): its internal id
// and the bones its equipment attaches by.
#pragma once

#include "game_objects/definitions/EquipmentMountPointProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_EQUIPMENT_MOUNT_POINT_PROPERTIES_KEYWORDS(X)                                                  \
    X(internalid, int32_t, 0, ParseInt)                                                                      \
    X(mustattach, bool, false, ParseBool)                                                                    \
    X(attachbone, InternedName, "", ParseName)                                                               \
    X(parentattachbone, InternedName, "", ParseName)

class ClientEquipmentMountPointProperties : public EquipmentMountPointProperties {
public:
    ClientEquipmentMountPointProperties() = default;
    ~ClientEquipmentMountPointProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_EQUIPMENT_MOUNT_POINT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};

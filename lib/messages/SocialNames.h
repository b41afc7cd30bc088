// The names the social subsystem gives to command-uplink position types, behind a small interface that the
// subsystem implements once it exists.
#pragma once

#include <cstdint>

class UplinkPositionTypeNames {
public:
    virtual ~UplinkPositionTypeNames() = default;
    // The position type's name, "<unknown position type>" for values without one.
    virtual const char* GetName(int32_t positionType) const = 0;
};

// "friendly", "enemy", "jamming", "friendly clear", "enemy clear", "start block", "end block" for 0 to 6.
class BuiltInUplinkPositionTypeNames : public UplinkPositionTypeNames {
public:
    const char* GetName(int32_t positionType) const override;
};

// The installed names, or the built-in table when none is installed.
const char* UplinkPositionTypeName(int32_t positionType);
// Installs a source (null restores the built-in table). The caller keeps it alive while installed.
void InstallUplinkPositionTypeNames(const UplinkPositionTypeNames* names);

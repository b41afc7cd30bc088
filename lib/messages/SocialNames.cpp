// The built-in uplink position type names and the installed name source.
#include "messages/SocialNames.h"

namespace {

// Null selects the built-in table. Otherwise this is a borrowed pointer that each lookup
// dereferences and that is not deleted here.
const UplinkPositionTypeNames* g_installed = nullptr;

} // namespace

const char* BuiltInUplinkPositionTypeNames::GetName(int32_t positionType) const
{
    static const char* const kNames[] = {"friendly",    "enemy",       "jamming",  "friendly clear",
                                         "enemy clear", "start block", "end block"};
    // The bound comes from the array itself, so adding a name widens the accepted range. With
    // seven names, 6 gives "end block" and 7 the unknown text.
    if (positionType < 0 || positionType >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0]))
        return "<unknown position type>";
    return kNames[positionType];
}

const char* UplinkPositionTypeName(int32_t positionType)
{
    static const BuiltInUplinkPositionTypeNames builtIn;
    return (g_installed != nullptr ? *g_installed : static_cast<const UplinkPositionTypeNames&>(builtIn))
        .GetName(positionType);
}

void InstallUplinkPositionTypeNames(const UplinkPositionTypeNames* names)
{
    g_installed = names;
}

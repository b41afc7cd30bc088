// The engine-wide list of visible portal codes.
#include "game_engine/spatial/VisiblePortalCodes.h"

VisiblePortalCodes& VisiblePortalCodes::Get()
{
    static VisiblePortalCodes codes;
    return codes;
}

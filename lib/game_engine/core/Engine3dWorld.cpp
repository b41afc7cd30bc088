// The world's members of Engine3d: what map loading asks of the engine beyond its facilities' own members.
#include "game_engine/core/Engine3d.h"

bool Engine3d::ResolveMeshAlias(InternedName name, InternedName& replacement)
{
    InternedName alias;
    if (!GetAddendumAlias(name, alias) || alias == name)
        return false;
    replacement = alias;
    return true;
}

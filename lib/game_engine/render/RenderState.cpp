// The name shared by anonymous render-state blocks.
#include "game_engine/render/RenderState.h"

InternedName RenderState::NullName()
{
    static const InternedName name("null");
    return name;
}

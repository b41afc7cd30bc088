// The engine's one application adapter.
#include "game_engine/core/RenderAppAdapter.h"

RenderAppAdapter& RenderAppAdapter::Instance()
{
    static RenderAppAdapter adapter;
    return adapter;
}

// Sets or clears bits of the renderer's debug flags for the engine members that switch them.
#pragma once

#include "game_engine/render/RenderCore.h"

#include <cstdint>

// Nothing happens before the renderer exists.
inline void SwitchRenderFlags(uint32_t bits, bool on)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    if (on)
        core->SetRenderFlags(bits);
    else
        core->ClearRenderFlags(bits);
}

// The plain drawing state of the engine's pixel tests: unlit, two-sided and depth-tested, each surface in
// its vertex colour straight through the first texture stage.
#pragma once

#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "platform/gfx/Device.h"
#include "testkit/GlTestDevice.h"

#include <cstdint>
#include <utility>

namespace testkit {

// Colour and alpha both come from the vertex colour.
inline void UseVertexColours(platform::Device& device, Run& run)
{
    using platform::StageStateId;
    for (auto [state, value] : {std::pair{StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
                                std::pair{StageStateId::ColorArg1, uint32_t(platform::kArgDiffuse)},
                                std::pair{StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
                                std::pair{StageStateId::AlphaArg1, uint32_t(platform::kArgDiffuse)}})
        run(device.SetTextureStageState(0, state, value));
}

// Pushes the unlit, two-sided, depth-tested state (popped by the caller) and draws in vertex colours.
inline void PushVertexColourState(RenderCore& core, platform::Device& device, Run& run)
{
    core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                         0xFFFFFFFF, 0, 5, 6);
    UseVertexColours(device, run);
}

} // namespace testkit

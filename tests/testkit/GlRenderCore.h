// The render core the engine's pixel tests draw with: on the GL test device, the whole square back buffer as
// screen and viewport, looking along +y with z up from the origin through a 90-degree view.
#pragma once

#include "game_engine/render/RenderCore.h"
#include "testkit/GlTestDevice.h"

#include <memory>

namespace testkit {

inline std::unique_ptr<RenderCore> MakeGlRenderCore(platform::Device& device)
{
    auto core = std::make_unique<RenderCore>();
    core->SetDevice(&device);
    core->SetScreenWidth(float(kSize));
    core->SetScreenHeight(float(kSize));
    core->SetViewport(0, 0, kSize - 1, kSize - 1);
    core->SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
    core->SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    return core;
}

} // namespace testkit

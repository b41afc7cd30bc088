// The running program's interface drawn again alone, as its frame draws it over the world, on its own GL
// device: the screen cleared to one colour, every visible page through a screen canvas with the interface's
// render state, and the picture read back. Tests change a control between two such pictures to see what
// that control draws.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIManager.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <cstdint>

namespace testkit {

// The render state the program's frame pushes for its interface.
constexpr uint32_t kInterfaceStateSet = 0x84;
constexpr uint32_t kInterfaceStateClear = 0x414B;

// The interface on a screen cleared to the colour (ARGB); false when there is no engine or the picture could
// not be read.
inline bool DrawInterfaceAlone(ProgramScreen& screen, uint32_t clearColour)
{
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return false;
    const int32_t width = int32_t(engine->GetScreenWidth());
    const int32_t height = int32_t(engine->GetScreenHeight());
    engine->BeginScene();
    engine->ClearTargetColor(clearColour);
    engine->PushRenderState(kInterfaceStateSet, kInterfaceStateClear);
    engine->BeginSharpTextures();
    ScreenCanvas canvas({width, height});
    canvas.SetRenderTarget(nullptr);
    canvas.BeginFrame();
    UIManager::Instance().Render(canvas);
    canvas.Flush();
    engine->RenderPipelines();
    engine->FlushMeshRenderSorted();
    engine->FlushMeshRender();
    engine->PopRenderState();
    engine->EndSharpTextures();
    engine->EndScene();
    RenderCore* core = RenderCore::Get();
    if (core == nullptr || core->GetDevice() == nullptr || core->GetDevice()->Present() != platform::kGfxOk)
        return false;
    return screen.Read();
}

} // namespace testkit

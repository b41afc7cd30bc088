// One frame of key-map input: a key event, the held-action update, a held-action query and the frame's end.
#include "vlclient/frontend/KeyMap.h"

#include <benchmark/benchmark.h>

namespace {

void BM_KeyMapFrame(benchmark::State& state)
{
    KeyMap map;
    // A typical on-foot layout: movement held actions and a few modified event bindings.
    const uint8_t keys[] = {17, 31, 30, 32, 16, 18, 57, 46, 42, 255};
    for (int i = 0; i < 10; ++i)
        map.AddBinding(i, keys[i], 0);
    for (int i = 0; i < 10; ++i)
        map.AddBinding(33 + i, uint8_t(2 + i), ModShift);
    map.OnKeyPressed(17);
    map.OnKeyPressed(42);
    bool down = false;
    for (auto _ : state) {
        map.SetFrameModifiers(ModShift);
        map.OnKeyPressed(30);
        map.UpdateActionStates();
        down ^= map.IsActionDown(0);
        map.OnKeyReleased(30);
        map.EndFrame();
        benchmark::DoNotOptimize(down);
    }
}
BENCHMARK(BM_KeyMapFrame);

} // namespace

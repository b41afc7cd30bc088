// Caret blink interval from the platform's blink time.
#include "ui/core/UICaretBlink.h"

#include "platform/ui/CaretBlink.h"

#include <algorithm>
#include <optional>

namespace {
std::optional<uint32_t> g_blinkTicks;
}

uint32_t UIGetCaretBlinkTicks()
{
    if (!g_blinkTicks) {
        const std::optional<uint32_t> millis = platform::CaretBlinkMillis();
        // Wide arithmetic: a huge blink time must not wrap around into a fast blink.
        const uint64_t ticks = millis ? uint64_t{*millis} * 60 / 1000 : 0;
        g_blinkTicks = millis ? static_cast<uint32_t>(std::clamp<uint64_t>(ticks, 1, UINT32_MAX)) : 0;
    }
    return *g_blinkTicks;
}

void UIRereadCaretBlinkTicks()
{
    g_blinkTicks.reset();
}

// The caret blink interval in UI ticks.
#pragma once

#include <cstdint>

// The platform's caret blink time converted to ticks of 1/60 s, read on first use and kept. An interval
// below one tick becomes one tick; 0 means the caret does not blink.
uint32_t UIGetCaretBlinkTicks();
// Reads the platform setting again on the next call (after the host changed it).
void UIRereadCaretBlinkTicks();

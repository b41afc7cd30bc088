// The engine clock and frame number as animation playback reads them.
#pragma once

#include <cstdint>

// The renderer's accumulated frame time in seconds (0 without a renderer).
float AnimationClockSeconds();
// The engine frame number, advanced by every end of frame.
int32_t AnimationFrameNumber();

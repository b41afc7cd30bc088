// The texts of the graphics device's start-up failure codes that the window and the renderer both report.
#pragma once

#include <cstdint>

// The message for a failure code shared by the window's and the renderer's fatal boxes, or null for a code
// outside that set (each caller adds its own codes and its own fallback text).
const char* DeviceErrorText(int32_t code);

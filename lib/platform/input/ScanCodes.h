// Translation between SDL scancodes and the keyboard scan codes used by key maps and key bindings.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

namespace platform {

// Key maps name keyboard keys by their set-1 scan codes (extended keys have bit 7 set), the 8-bit codes
// 1..221; SDL reports USB-HID based scancodes. Keys without a set-1 code translate to 0.
uint8_t ScanCodeFromSdl(SDL_Scancode scancode);

// The SDL scancode of a keyboard scan code; SDL_SCANCODE_UNKNOWN for a code no keyboard key has.
SDL_Scancode SdlFromScanCode(uint8_t code);

} // namespace platform

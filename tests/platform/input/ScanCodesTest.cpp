// Every keyboard key that key-map scripts can name translates to an SDL scancode and back to the same code.
#include "platform/input/ScanCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The keyboard codes of the key-map key names (modifiers, navigation, number pad, letters, digits...).
constexpr uint8_t kNamedKeyboardCodes[] = {
    28, 42,  54,  56,  184, 29,  157, 57, 14,  15, 58, 1,  201, 209, 207, 199, 203, 205, 200, 208, 183,
    70, 197, 210, 211, 219, 220, 221, 69, 181, 55, 74, 78, 83,  156, 82,  79,  80,  81,  75,  76,  77,
    71, 72,  73,  59,  60,  61,  62,  63, 64,  65, 66, 67, 68,  87,  88,  41,  12,  13,  43,  26,  27,
    39, 40,  51,  52,  53,  30,  48,  46, 32,  18, 33, 34, 35,  23,  36,  37,  38,  50,  49,  24,  25,
    16, 19,  31,  20,  22,  47,  17,  45, 21,  44, 2,  3,  4,   5,   6,   7,   8,   9,   10,  11,
};

} // namespace

TEST(ScanCodes, EveryNamedKeyboardCodeRoundTrips)
{
    std::set<SDL_Scancode> seen;
    for (uint8_t code : kNamedKeyboardCodes) {
        const SDL_Scancode sdl = platform::SdlFromScanCode(code);
        ASSERT_NE(sdl, SDL_SCANCODE_UNKNOWN) << "code " << int(code);
        EXPECT_EQ(platform::ScanCodeFromSdl(sdl), code) << "code " << int(code);
        EXPECT_TRUE(seen.insert(sdl).second) << "two codes share scancode " << int(sdl);
    }
}

TEST(ScanCodes, KnownKeysAndUnmappedValues)
{
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_W), 17);
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_UP), 200);
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_KP_ENTER), 156);
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_RALT), 184);
    // Keys with no scan code, and values outside SDL's range, translate to 0.
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_SCANCODE_AUDIOMUTE), 0);
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_Scancode(-1)), 0);
    EXPECT_EQ(platform::ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
    // The codes above the keyboard belong to mice and joysticks.
    EXPECT_EQ(platform::SdlFromScanCode(255), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(platform::SdlFromScanCode(0), SDL_SCANCODE_UNKNOWN);
}

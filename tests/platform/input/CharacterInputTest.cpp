// The characters that key and text events type, as the 16-bit units of character messages.
#include "platform/input/CharacterInput.h"
#include "platform/input/FakeInputEvents.h"

#include <gtest/gtest.h>

using inputtest::Key;
using inputtest::Text;

TEST(CharacterInput, TextBecomesUtf16UnitsWithoutControlCharactersOrMalformedBytes)
{
    const struct {
        const char* text;
        std::u16string units;
    } cases[] = {
        {"aZ ", u"aZ "},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"}, // é €
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},     // a pair of surrogates
        {"a\x01\x7F"
         "b",
         u"ab"}, // control characters come from the keys
        {"\xC0\xAF"
         "c\xE2\x82"
         "d\xFF",
         u"cd"}, // overlong, cut short, invalid
        {"\xED\xA0\x80"
         "e",
         u"e"}, // an encoded surrogate
    };
    for (const auto& c : cases) {
        std::u16string units;
        platform::TranslateCharacters(Text(c.text), units);
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST(CharacterInput, KeysTypeTheControlCharacters)
{
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint16_t mod;
        std::u16string units;
    } cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, u"\x08"},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, u"\x09"},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, u"\x0D"},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, u"\x0D"},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, u"\x1B"},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, u"\x01"},
        {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_SHIFT, u"\x1A"},
        {SDL_SCANCODE_C, SDL_Keycode(0x441), KMOD_LCTRL, u"\x03"}, // a Cyrillic layout: the key's place
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, u""},                  // letters type through text events
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, u""},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, u""},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL, u""},
    };
    for (const auto& c : cases) {
        std::u16string units;
        platform::TranslateCharacters(Key(c.scancode, true, false, c.sym, c.mod), units);
        EXPECT_EQ(units, c.units) << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
    }
    // Held down, the key types again on each of SDL's repeats; a release types nothing.
    std::u16string units;
    platform::TranslateCharacters(Key(SDL_SCANCODE_BACKSPACE, true, true, SDLK_BACKSPACE), units);
    platform::TranslateCharacters(Key(SDL_SCANCODE_BACKSPACE, false, false, SDLK_BACKSPACE), units);
    EXPECT_EQ(units, u"\x08");
}

TEST(CharacterInput, PrintableCharacters)
{
    for (uint16_t unit : {0x20, 0x61, 0xA0, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD})
        EXPECT_TRUE(platform::IsPrintableCharacter(unit)) << unit;
    for (uint16_t unit : {0, 8, 13, 27, 0x1F, 0x7F, 0x85, 0x9F, 0xFFFE, 0xFFFF})
        EXPECT_FALSE(platform::IsPrintableCharacter(unit)) << unit;
}

// The control characters that key presses type, and which character units show as text.
#include "platform/input/CharacterInput.h"
#include "platform/input/FakeInputEvents.h"
#include "platform/window/TextInput.h"

#include <gtest/gtest.h>

using inputtest::Key;

// Typed characters come from two kinds of SDL event: text events carry the visible text, and key
// presses add only the control characters that text events leave out. The tests check the key half
// alone through ControlCharacter, then both halves appended to one UTF-16 string, then the filter
// that tells which units can be shown. Keeping the halves apart is what stops a plain letter from
// being typed twice.
TEST(CharacterInput, KeysTypeTheControlCharacters)
{
    // Control with a letter gives its place in the alphabet, so Z, the 26th, gives 0x1A, and Shift
    // changes nothing. An expected 0 means that the key types no character, as when Alt is held as
    // well.
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint16_t mod;
        char16_t character;
    } cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x08},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 0x09},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x0D},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0x0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x1B},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 0x01},
        {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_SHIFT, 0x1A},
        {SDL_SCANCODE_C, SDL_Keycode(0x441), KMOD_LCTRL, 0x03}, // a Cyrillic layout: the key's place
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0},                 // letters type through text events
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, 0},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, 0},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ControlCharacter(Key(c.scancode, true, false, c.sym, c.mod)), c.character)
            << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
    }
    // Held down, the key types again on each of SDL's repeats; a release types nothing.
    EXPECT_EQ(platform::ControlCharacter(Key(SDL_SCANCODE_BACKSPACE, true, true, SDLK_BACKSPACE)), 8);
    // The type of the event decides: the same key gives 8 when pressed and 0 when released.
    EXPECT_EQ(platform::ControlCharacter(Key(SDL_SCANCODE_BACKSPACE, false, false, SDLK_BACKSPACE)), 0);
}

TEST(CharacterInput, TheWindowsTypedCharactersHoldTextAndControlCharacters)
{
    std::u16string units;
    // The two UTF-8 bytes C3 A9 become the single unit U+00E9. The plain A key below adds nothing,
    // and Control+X adds 24, or 0x18.
    platform::AppendTypedCharacters(inputtest::Text("a\xC3\xA9"), units);
    platform::AppendTypedCharacters(Key(SDL_SCANCODE_RETURN, true, false, SDLK_RETURN), units);
    platform::AppendTypedCharacters(Key(SDL_SCANCODE_A, true, false, SDLK_a), units);
    platform::AppendTypedCharacters(Key(SDL_SCANCODE_X, true, false, SDLK_x, KMOD_LCTRL), units);
    EXPECT_EQ(units, u"a\u00E9\r\x18");
}

TEST(CharacterInput, PrintableCharacters)
{
    // The check sees one unit at a time, so both halves of a surrogate pair (D83D, DE00) must pass
    // on their own, or characters beyond U+FFFF would be lost.
    for (uint16_t unit : {0x20, 0x61, 0xA0, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD})
        EXPECT_TRUE(platform::IsPrintableCharacter(unit)) << unit;
    // Refused are the controls below 0x20, the range 0x7F to 0x9F, and the two noncharacters at
    // the end.
    for (uint16_t unit : {0, 8, 13, 27, 0x1F, 0x7F, 0x85, 0x9F, 0xFFFE, 0xFFFF})
        EXPECT_FALSE(platform::IsPrintableCharacter(unit)) << unit;
}

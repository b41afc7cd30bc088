// The characters that the window's key and text events type, as the 16-bit units of a character message.
#include "platform/input/CharacterInput.h"

namespace platform {
namespace {

void AppendCodePoint(char32_t codePoint, std::u16string& units)
{
    if (codePoint < 0x10000) {
        units.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// Decodes UTF-8; malformed sequences, overlong forms, surrogates and values beyond U+10FFFF are skipped.
// Control characters are left to the key presses, which type them.
void AppendText(const char* text, std::u16string& units)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (bytes[i] != 0) {
        const unsigned char lead = bytes[i];
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        int taken = 1;
        while (taken < length && (bytes[i + taken] & 0xC0) == 0x80) {
            codePoint = (codePoint << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        i += size_t(taken);
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (taken != length || codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            continue;
        if (codePoint < 0x20 || codePoint == 0x7F)
            continue;
        AppendCodePoint(codePoint, units);
    }
}

// The letter a Control combination types: the key's letter on Latin layouts, the letter of the key's
// place on others.
char ControlLetter(const SDL_Keysym& key)
{
    if (key.sym >= 'a' && key.sym <= 'z')
        return static_cast<char>(key.sym);
    if (key.sym >= 0x80 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
    return 0;
}

} // namespace

void TranslateCharacters(const SDL_Event& event, std::u16string& units)
{
    if (event.type == SDL_TEXTINPUT) {
        AppendText(event.text.text, units);
        return;
    }
    if (event.type != SDL_KEYDOWN)
        return;
    const SDL_Keysym& key = event.key.keysym;
    if ((key.mod & KMOD_ALT) != 0)
        return;
    if ((key.mod & KMOD_CTRL) != 0) {
        if (const char letter = ControlLetter(key))
            units.push_back(static_cast<char16_t>(letter - 'a' + 1));
        return;
    }
    switch (key.sym) {
    case SDLK_BACKSPACE:
        units.push_back(8);
        break;
    case SDLK_TAB:
        units.push_back(9);
        break;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        units.push_back(13);
        break;
    case SDLK_ESCAPE:
        units.push_back(27);
        break;
    default:
        break;
    }
}

bool IsPrintableCharacter(uint16_t unit)
{
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
        return false;
    return unit != 0xFFFE && unit != 0xFFFF;
}

} // namespace platform

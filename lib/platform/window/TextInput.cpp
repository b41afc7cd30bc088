// Text input over SDL2, and UTF-8 decoding into 16-bit units.
#include "platform/window/TextInput.h"

#include "platform/input/CharacterInput.h"

#include <SDL2/SDL.h>

#include <cstdint>

namespace platform {

namespace {

// Turns SDL events into UTF-16 units, sending composed text through the decoder and other events
// through ControlCharacter. Units are appended, so what the output already holds stays. The
// decoder consumes at least one byte per round, so malformed text cannot stall it.
constexpr char16_t kReplacement = 0xFFFD;

} // namespace

void StartTextInput()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StartTextInput();
}

void AppendTypedCharacters(const SDL_Event& event, std::u16string& out)
{
    if (event.type == SDL_TEXTINPUT)
        AppendUtf16Units(event.text.text, out);
    else if (const char16_t control = ControlCharacter(event))
        out.push_back(control);
}

void AppendUtf16Units(std::string_view utf8, std::u16string& out)
{
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        uint32_t code = 0, minimum = 0;
        // minimum is the smallest code that needs this length: C0 AF decodes to 0x2F, below 0x80,
        // and is rejected as overlong.
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int taken = 1;
        // Stops at the first byte that is no continuation, leaving it to start the next character:
        // E2 82 41 gives U+FFFD, then 'A'.
        while (taken < length && i + taken < utf8.size() &&
               (static_cast<uint8_t>(utf8[i + taken]) & 0xC0) == 0x80) {
            code = code << 6 | (static_cast<uint8_t>(utf8[i + taken]) & 0x3F);
            ++taken;
        }
        i += taken;
        if (taken < length || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
        } else if (code >= 0x10000) {
            // For U+1F600 the remainder is 0xF600, whose upper bits 0x3D and lower ten bits 0x200
            // give D83D DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
}

} // namespace platform

// The SDL and in-memory clipboards, the process-wide choice and the Latin-1 / UTF-8 conversions.
#include "platform/ui/Clipboard.h"

#include <SDL2/SDL.h>

#include <cstdint>

namespace platform {

ClipboardResult SdlClipboard::GetText(std::string& bytes)
{
    // SDL_WasInit returns the mask of the subsystems that are up, so 0 here means video was not
    // started. Both early returns leave bytes untouched.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return ClipboardResult::Unavailable;
    if (SDL_HasClipboardText() != SDL_TRUE)
        return ClipboardResult::Empty;
    // SDL hands over a buffer that the caller must release with SDL_free, so the test for
    // emptiness and the conversion both have to come before that call.
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return ClipboardResult::Unavailable;
    // SDL answers an empty string when the read itself failed.
    const bool empty = text[0] == '\0';
    bytes = Utf8ToLatin1(text);
    SDL_free(text);
    return empty ? ClipboardResult::Empty : ClipboardResult::Ok;
}

bool SdlClipboard::SetText(std::string_view bytes)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(Latin1ToUtf8(bytes).c_str()) == 0;
}

ClipboardResult MemoryClipboard::GetText(std::string& bytes)
{
    if (!m_available)
        return ClipboardResult::Unavailable;
    if (!m_text)
        return ClipboardResult::Empty;
    bytes = *m_text;
    return m_text->empty() ? ClipboardResult::Empty : ClipboardResult::Ok;
}

bool MemoryClipboard::SetText(std::string_view bytes)
{
    if (!m_available)
        return false;
    // The text is copied, so the caller's storage may go away afterwards. An empty text still
    // counts as held: HasText() is true while GetText answers Empty.
    m_text = std::string(bytes);
    return true;
}

const std::string& MemoryClipboard::Text() const
{
    // A static string, so the returned reference stays valid when no text is held.
    static const std::string none;
    return m_text ? *m_text : none;
}

namespace {
Clipboard* g_installed = nullptr;
}

Clipboard& GetClipboard()
{
    static SdlClipboard system;
    return g_installed != nullptr ? *g_installed : system;
}

void SetClipboard(Clipboard* clipboard)
{
    g_installed = clipboard;
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Two bytes cover 0x80 to 0xFF: the top two bits go into the lead and the low six into
            // the continuation. 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte fixes the sequence length; 0 marks a byte that can't start one, such as a
        // continuation byte 0x80 to 0xBF.
        size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (lead >= 0xF8)
            length = 0;
        uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        size_t n = 1;
        // Stops at the first byte that is not a continuation, leaving it to be read as a lead of
        // its own: 0xC3 0x41 becomes "?A". With length 0 the loop is skipped and n stays 1.
        for (; length != 0 && n < length && i + n < utf8.size(); ++n) {
            const auto next = static_cast<unsigned char>(utf8[i + n]);
            if ((next & 0xC0) != 0x80)
                break;
            code = (code << 6) | (next & 0x3F);
        }
        // A stray continuation byte, a bad lead or a cut sequence is one '?' and reading resumes after the
        // bytes that were consumed.
        if (length == 0 || n != length || code < 0x80)
            out += '?';
        else
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        // n is at least 1, so the outer loop moves forward even on malformed input.
        i += n;
    }
    return out;
}

} // namespace platform

// The system clipboard as an 8-bit text channel: an interface, its SDL implementation and an in-memory one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ClipboardResult {
    Ok,
    // The clipboard holds no text.
    Empty,
    // The clipboard cannot be reached (no video subsystem, no display server, or the read failed).
    Unavailable,
};

// Texts cross this interface as 8-bit Latin-1; implementations over the system convert to and from its
// UTF-8 at their boundary.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual ClipboardResult GetText(std::string& bytes) = 0;
    // False when the text could not be placed on the clipboard.
    virtual bool SetText(std::string_view bytes) = 0;
};

// Over SDL's clipboard, which needs SDL's video subsystem: while it is not initialised the clipboard is
// unavailable and nothing is set. Characters outside Latin-1 read back as '?'.
class SdlClipboard : public Clipboard {
public:
    ClipboardResult GetText(std::string& bytes) override;
    bool SetText(std::string_view bytes) override;
};

// A clipboard of its own, for tests and for hosts without a display.
class MemoryClipboard : public Clipboard {
public:
    ClipboardResult GetText(std::string& bytes) override;
    bool SetText(std::string_view bytes) override;

    // An unavailable clipboard fails every read and write.
    void SetAvailable(bool available) { m_available = available; }
    // Back to holding no text.
    void Clear() { m_text.reset(); }
    bool HasText() const { return m_text.has_value(); }
    const std::string& Text() const;

private:
    std::optional<std::string> m_text;
    bool m_available = true;
};

// The process-wide clipboard: an SdlClipboard unless one was installed. Installing null restores the SDL
// one; the installed object is not owned.
Clipboard& GetClipboard();
void SetClipboard(Clipboard* clipboard);

// Latin-1 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// UTF-8 as Latin-1: code points above 0xFF and malformed sequences become '?'.
std::string Utf8ToLatin1(std::string_view utf8);

} // namespace platform

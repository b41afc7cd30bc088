// The clipboard singleton over the platform clipboard.
#include "ui/core/UIClipboard.h"

#include "platform/ui/Clipboard.h"

UIClipboard& UIClipboard::Instance()
{
    static UIClipboard instance;
    return instance;
}

void UIClipboard::SetText(const UIString& text)
{
    m_text = text;
    platform::GetClipboard().SetText(UIWideToNarrow(text));
}

bool UIClipboard::GetText(UIString& out) const
{
    std::string bytes;
    if (platform::GetClipboard().GetText(bytes) != platform::ClipboardResult::Ok)
        return false;
    // The channel is Latin-1, whose bytes are their own code points.
    out.clear();
    for (const char c : bytes)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return true;
}

void UIClipboard::Clear()
{
    m_text.resize(m_text.capacity());
    m_text.clear();
    m_text.shrink_to_fit();
}

// The library's access to the system clipboard, as 8-bit text.
#pragma once

#include "ui/core/UIString.h"

class UIClipboard {
public:
    // Created on first use.
    static UIClipboard& Instance();

    // Keeps the text and places it, narrowed to 8 bits, on the system clipboard.
    void SetText(const UIString& text);
    // The system clipboard's text widened byte by byte (Latin-1); false, leaving out alone, when the
    // clipboard holds no text or cannot be read.
    bool GetText(UIString& out) const;
    // Forgets the kept text (wiping its storage); the system clipboard is left as it is.
    void Clear();

private:
    UIClipboard() = default;
    UIString m_text;
};

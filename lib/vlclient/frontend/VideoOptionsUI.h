// The options window, as the UI controller reaches it.
#pragma once

#include <cstdint>

class KeyMapUI;
class UIPage;

// Bound once to the root page's child page "VideoOptions".
class VideoOptionsUI {
public:
    virtual ~VideoOptionsUI() = default;

    virtual void Attach(UIPage* page) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // The window's per-frame hook while its page is visible, with the timer's milliseconds.
    virtual void Update(uint32_t milliseconds) = 0;
    // Opens the window at a tab; the flag tells the front end from the game.
    virtual void Open(int32_t /*tab*/, bool /*frontEnd*/) {}
    // The key-mapping page, or null.
    virtual KeyMapUI* GetKeyMapUI() { return nullptr; }
};

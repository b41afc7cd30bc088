// The options window, as the UI controller reaches it.
#pragma once

#include <cstdint>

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
};

// The page-controller interface of the front-end pages, the key-mapping page and the HUD controller.
#pragma once

#include <cstdint>

class UIPage;

// The owner creates the controller, attaches it once to its page the first time the page is shown, and calls
// Update every frame while it is attached; Detach lets go of the page (the page may then be destroyed).
class PageHandler {
public:
    virtual ~PageHandler() = default;

    // The UI page to work on; the controller binds its widgets to it.
    virtual void Attach(UIPage* page) = 0;
    virtual void Detach() = 0;
    // The timer's milliseconds, wrapping at 32 bits.
    virtual void Update(uint32_t milliseconds) = 0;
};

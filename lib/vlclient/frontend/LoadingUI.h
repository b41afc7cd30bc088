// The loading page's controller, as the UI controller's map-load callbacks reach it.
#pragma once

#include "vlclient/frontend/PageHandler.h"

// Attached to the page "loading", which is shown while a map loads.
class LoadingUI : public PageHandler {
public:
    // A map load has started (the page is shown or already up).
    virtual void BeginLoad() = 0;
    // The map load is done: the page hides itself on its next tick.
    virtual void FinishLoad() = 0;
};

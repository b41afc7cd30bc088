// The loading page's controller, as the UI controller's map-load callbacks reach it.
#pragma once

#include "vlclient/frontend/PageHandler.h"

#include <string_view>

// Attached to the page "loading", which is shown while a map loads.
class LoadingUI : public PageHandler {
public:
    // A map load has started and the page is up: unless the load has finished or the map's picture is shown
    // already, the picture takes the image style named after the map, or stays hidden without one.
    virtual void BeginLoad(std::string_view mapName) = 0;
    // The map load is done: the page is made visible once more and hides itself on its next tick.
    virtual void FinishLoad() = 0;
};

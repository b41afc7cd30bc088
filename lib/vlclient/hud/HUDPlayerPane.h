// The HUD's player pane, as the world client hands it the players a search found.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class AvatarSearchResponseMessage;

class HUDPlayerPane : public HUDWindow {
public:
    // The results of the player's search (type 102).
    virtual void OnSearchResults(AvatarSearchResponseMessage& message) = 0;
};

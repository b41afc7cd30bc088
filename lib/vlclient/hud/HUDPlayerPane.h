// The HUD's player pane, as the world client hands it the players a search found.
#pragma once

class AvatarSearchResponseMessage;

class HUDPlayerPane {
public:
    virtual ~HUDPlayerPane() = default;

    // The results of the player's search (type 102).
    virtual void OnSearchResults(AvatarSearchResponseMessage& message) = 0;
};

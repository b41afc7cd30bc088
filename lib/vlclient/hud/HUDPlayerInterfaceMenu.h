// The player-interaction menu, as the HUD opens it on another player.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class GameObject;

class HUDPlayerInterfaceMenu : public HUDWindow {
public:
    virtual void Open(GameObject* /*target*/) {}
};

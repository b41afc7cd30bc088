// The squad list, as the HUD docks it and passes it the squad key.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDSquadList : public HUDWindow {
public:
    // Docked at the top of the screen (else at the bottom).
    virtual bool IsDockedTop() const { return false; }
    // The squad-list key is held (set every frame by the avatar).
    virtual void SetKeyHeld(bool held) { mKeyHeld = held; }
    bool IsKeyHeld() const { return mKeyHeld; }

protected:
    bool mKeyHeld = false;
};

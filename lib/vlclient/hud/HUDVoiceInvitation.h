// The squad voice invitation window: Accept joins the squad's voice server, Decline only closes it.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDInvitationWindow.h"

class SquadManager;

class HUDVoiceInvitation : public HUDInvitationWindow {
public:
    // The text the window shows (the HUD gives it the string table's invitation text).
    virtual void SetText(const UIString& text) { SetShownText(text); }

protected:
    void Accept() override;
    void Decline() override {}
    void Close() override;
    // The game's squad manager.
    virtual SquadManager* GetSquadManager();
};

// The outfit invitation window: Accept and Decline answer the outfit's membership request.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDInvitationWindow.h"

class OutfitManager;

class HUDOutfitInvitation : public HUDInvitationWindow {
public:
    // The invitation's text from the inviting player's name.
    virtual void SetInvitation(const UIString& playerName);

protected:
    void Accept() override;
    void Decline() override;
    void Close() override;
    // The game's outfit manager.
    virtual OutfitManager* GetOutfitManager();
};

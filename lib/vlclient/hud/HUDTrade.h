// The trade pane, as the world client hands it the server's trade steps.
#pragma once

#include "vlclient/terminals/HUDObjectPane.h"

#include <cstdint>

class TradeMessage;

// At most one exists; the HUD keeps it while it is open.
class HUDTrade : public HUDObjectPane {
public:
    explicit HUDTrade(GameObject* other = nullptr) : HUDObjectPane(kTrade, other) {}

    // Binds the trade container of that guid when the guid names one (type code 48).
    virtual void BindContainer(uint16_t containerGuid) = 0;
    // One received trade step, acted on by its action.
    virtual void HandleTradeMessage(TradeMessage& message) = 0;
    // Opened by the player who asked for the trade: invites the other one and waits for the answer.
    virtual void SendInvite() {}
    // Opened for the one who was asked: shows the question.
    virtual void ShowInvitation() {}
};

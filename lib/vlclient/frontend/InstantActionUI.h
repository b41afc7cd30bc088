// The instant-action page's controller, as the character list page hands it a newcomer.
#pragma once

#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

class ClientGameObject;

// Attached to the page "InstantAction": a new character enters the world at a hot spot or at its sanctuary.
class InstantActionUI : public PageHandler {
public:
    // The character to enter with (0: none); set before the page is shown.
    virtual void SetCharacterId(int32_t characterId) = 0;
    virtual int32_t GetCharacterId() const = 0;
    // The character's client object to show, or null.
    virtual void SetCharacter(ClientGameObject* character) = 0;
};

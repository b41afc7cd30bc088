// The character list page's controller, as the UI controller's callbacks reach it.
#pragma once

#include "utils/UIString.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

// Attached to the page "WorldCharacterManagement".
class WorldCharacterManagementUI : public PageHandler {
public:
    // Empties every character slot (a new world connection).
    virtual void ClearAllSlots() = 0;
    // One character record of the account's list on the world.
    virtual void OnCharacterInfo(int32_t characterId, int32_t guid, int32_t zoneId) = 0;
    // Enters the world with the character of that name; false when the list has none.
    virtual bool SelectCharacterByName(const UIString& name) = 0;
    // The outcome of the player's last request.
    virtual void OnActionResult(bool success, int32_t code) = 0;
    // The number of this world's characters the last export of the character file wrote.
    virtual int32_t GetCharacterCount() const = 0;
    // The empire for new characters, as the empire selection page chose it for a new account.
    virtual void SetAccountEmpire(int32_t empire) = 0;
};

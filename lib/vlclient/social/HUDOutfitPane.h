// The outfit pane, as the HUD and the outfit manager reach it: its header texts, the member the player
// selected, and the name dialog for a new outfit.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class OutfitMember;

class HUDOutfitPane : public HUDWindow {
public:
    // The header: the outfit's name, its points (already divided by 100), its message of the day and its
    // formation date; or empty while the player is in no outfit.
    virtual void SetOutfitName(const UIString& /*name*/) {}
    virtual void SetOutfitPoints(uint32_t /*points*/) {}
    virtual void SetMessageOfTheDay(const UIString& /*text*/) {}
    virtual void SetFormationDate(uint32_t /*date*/) {}
    virtual void ClearHeader() {}
    // The member whose row the player selected, or null.
    virtual OutfitMember* GetSelectedMember() { return nullptr; }
    // Asks the player for the name of the outfit to found.
    virtual void OpenCreateDialog() {}
};

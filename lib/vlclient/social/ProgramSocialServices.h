// What the program's squad and outfit manager hosts share: the player's character, the UI controller's HUD
// and world client, the player's experience events and the string table's texts.
#pragma once

#include "ui/core/UIString.h"

#include <cstdint>
#include <string_view>

class HUD;
class VlComm;

namespace ProgramSocialServices {

// The character the world client entered with while the player has an avatar; 0 otherwise.
int32_t PlayerCharacterId();
HUD* Hud();
VlComm* Comm();
// Raises the named experience event on the player's client avatar (only while the player is on foot).
void TriggerPlayerXpEvent(const char* name);
// The key's text, or the key in parentheses when there is no string table.
UIString Localize(std::string_view key);

} // namespace ProgramSocialServices

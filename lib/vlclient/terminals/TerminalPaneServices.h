// What the certification, implant and vehicle terminals' panes need of the program beyond the equipment
// terminal's services: a looping sound, the player's dismount and the game's training restriction.
#pragma once

#include "vlclient/terminals/HUDEquipmentServices.h"

#include <cstdint>

// The program's answers come from the UI controller's game, the sound library and the player's client
// avatar; tests give their own.
class TerminalPaneServices : public HUDEquipmentServices {
public:
    // Starts a 2D sound that repeats until stopped; 0 when it could not start.
    virtual uint32_t StartLoop(const char* name);
    virtual void StopLoop(uint32_t handle);
    // Asks the player's avatar to leave the vehicle it sits in.
    virtual void RequestDismount();
    // The game's training restriction on uncertified vehicles.
    virtual bool IsTrainingRestricted();
};

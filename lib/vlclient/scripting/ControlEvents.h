// The events that control the script and the player: "$quit", "$freeze", "$thaw" and "$levelup".
#pragma once

#include "vlclient/scripting/ScriptEvent.h"

// Stops the script: the engine ends it at the end of the frame.
class QuitEvent : public ScriptEvent {
public:
    bool Update() override;
};

// Freezes the player (or, with freeze false, only blocks his movement input) and locks the vehicle he sits
// in; the engine repeats it every frame until "$thaw". The teardown of the script thaws him.
class FreezeEvent : public ScriptEvent {
public:
    bool Update() override;
    void Cancel() override;

    bool freeze = true;
};

// Ends a freeze: unlocks the player's vehicle and thaws the player.
class ThawEvent : public ScriptEvent {
public:
    bool Update() override;
};

// Raises the offline training's level when the mission played is the highest reached, and saves it.
class LevelUpEvent : public ScriptEvent {
public:
    bool Update() override;
};

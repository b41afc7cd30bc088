// The events that pace a script: "$sync", which holds the script until the countdown runs out, and "$wait",
// which sets the countdown.
#pragma once

#include "vlclient/scripting/ScriptEvent.h"

// Holds the walk while the engine's countdown is above 0. Its Finish completes the sync: the pending events
// are finished again and every wink ends. The waits for player events and clicks derive from it.
class SyncEvent : public ScriptEvent {
public:
    bool Update() override;
    void Finish() override;
    // A sync is never pending itself.
    bool KeepUntilSync() override { return false; }
    // "Waiting On: "; the derived waits begin their own text with it.
    std::string Describe() override;
};

// Sets the countdown to its own duration (replacing any larger value) and finishes at once.
class WaitEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t durationMs = 0;
};

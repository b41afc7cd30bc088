// "$play": a 2D sample played once, holding the next sync for its length plus a second.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <string>

// The sample plays in the event's first frame; the countdown is raised to the delay (never lowered), so a
// following "$sync" waits for the sound. The sound goes on past the sync and is stopped only when the
// script is torn down.
class PlayEvent : public ScriptEvent {
public:
    // The volume scale of a script, 0..127.
    static constexpr int32_t kFullVolume = 127;
    // What the delay adds to the sample's length.
    static constexpr int32_t kTrailMs = 1000;

    // The delay for a sample of that length (0 for one not loaded): the length plus a second.
    static int32_t DelayForLength(int32_t lengthMs);

    bool Update() override;
    void Cancel() override;
    std::string Describe() override;

    int32_t delayMs = 500;
    int32_t volume = kFullVolume;
    platform::QuickHandle sample = 0;
    std::string fileName;
};

// One entry of the sphere-pack system's message queues, and the kinds the system sends itself.
#pragma once

#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackListener.h"

#include <cstdint>

class SearchMessenger;

// The kinds the system sends; the game sends its own kinds through SpherePackSendMessage.
enum SpherePackMessageKind : int32_t {
    kSpherePackEntered = 0,  // entered a tracking range search's results; context: that sphere pack
    kSpherePackLeft = 1,     // left them; context: as last found; word 0: its guid
    kSpherePackGone = 2,     // was released while in them; no context; word 0: its guid
    kLineOfSightClear = 3,   // the ray reached its target; context: the target; word 0: the guid hit
    kLineOfSightBlocked = 4, // blocked (context: the target; word 0: the guid hit), or the target was
                             // released (no context; word 0: its guid)
    kSpherePackAppeared = 5, // to global listeners; context: the new listener-bearing sphere pack
    kSpherePackReleased = 6, // to global listeners; no context; word 0: its guid
    kSpherePackTimer = 8,    // a timer expired; no context; word 0: the timer id
};

// Delivered to the record's listener; an entry whose record is null is dropped.
struct SpherePackMessage {
    SearchMessenger* record = nullptr;
    int32_t kind = 0;
    SpherePackContext context; // its handle is null when the message carries no context
    int32_t words[SpherePackListener::kWordCount] = {};
};

// A sphere pack's listener record in the sphere-pack system.
#pragma once

#include <cstdint>

// Placeholder until the sphere-pack system lands: the two words a sphere pack's context reads of its
// listener record.
class SearchMessenger {
public:
    uint32_t listenerMask = 0; // the type flags this listener wants to hear about
    uint32_t typeFlags = 0;    // what the listener's sphere pack is
};

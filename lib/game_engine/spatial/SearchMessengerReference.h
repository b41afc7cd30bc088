// A global listener's entry in the sphere-pack system's list of global listeners.
#pragma once

#include "game_engine/core/MyMemKind.h"

class SearchMessenger;

// Global listeners hear of every listener-bearing sphere pack of a type they want as it appears and goes.
struct SearchMessengerReference {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Searchmessengerreference;

    SearchMessenger* record = nullptr;
};

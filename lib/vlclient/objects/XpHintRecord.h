// What one experience hint shows: its popup text, sound, chat description, how often the sound repeats, how
// long the popup stays (milliseconds) and whether it shows at all.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

struct XpHintRecord {
    InternedName message{"null"};
    InternedName sound{"null"};
    InternedName description{"null"};
    InternedName checklistDescription{"null"};
    int32_t repeat = 0;
    int32_t decay = 10000;
    bool active = false;
};

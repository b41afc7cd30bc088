// The player's timed action as the client avatar records it: its target, whether the server runs it, its
// kind and its start and end on the main clock.
#pragma once

#include <cstdint>

class GameObject;

// The kind is 1 for a hack and 2 for a repair; the times are milliseconds.
struct AvatarActionRecord {
    static constexpr int32_t kHack = 1;
    static constexpr int32_t kRepair = 2;

    GameObject* target = nullptr;
    bool active = false;
    int32_t kind = 0;
    uint32_t startMs = 0;
    uint32_t endMs = 0;

    // Forgets the target, the kind and the times; the active flag stays as it is.
    void Clear()
    {
        target = nullptr;
        kind = 0;
        startMs = endMs = 0;
    }
};

// The portal codes seen from the current view: filled by the portal walk, read by the renderer's culling.
#pragma once

#include <cstdint>

struct VisiblePortalCodes {
    static constexpr int32_t kCapacity = 32;
    // The space code's bits of a composite code; the instance id stands above them.
    static constexpr int32_t kSpaceMask = 0x3FF;

    int32_t count = 0;
    int32_t codes[kCapacity] = {};
    // Set while a walk from inside fills the list: the mesh items it draws are held to the codes. Other
    // renders leave the list as it was and draw their items unheld.
    bool holdsItems = false;

    void Clear() { count = 0; }
    // Codes beyond the capacity are dropped.
    void Append(int32_t code)
    {
        if (count < kCapacity)
            codes[count++] = code;
    }
    bool Contains(int32_t code) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (codes[i] == code)
                return true;
        return false;
    }

    // The engine-wide list.
    static VisiblePortalCodes& Get();
};

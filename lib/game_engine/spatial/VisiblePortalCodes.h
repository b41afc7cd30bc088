// The portal codes seen from the current view: filled by the portal walk, read by the renderer's culling.
#pragma once

#include <cstdint>

struct VisiblePortalCodes {
    static constexpr int32_t kCapacity = 32;

    int32_t count = 0;
    int32_t codes[kCapacity] = {};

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

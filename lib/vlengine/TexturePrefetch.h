// The texture packs registered (and, by the prefetch level, preloaded) one pack per frame before the first
// map of a run loads.
#pragma once

#include <cstdint>

class WorldEngine;
class WorldHost;

class TexturePrefetch {
public:
    static constexpr int32_t kPackCount = 37;

    // The run's prefetch, pending until it has finished once.
    static TexturePrefetch& Process();

    // The pack bit of a pack name for the texture layer.
    static int32_t PackBit(const char* name);
    static const char* PackName(int32_t index);

    // One pack per call: its status text with the percentage, or null when no prefetch work was done (the
    // prefetch has finished).
    const char* Step(WorldEngine* engine, WorldHost* host, int32_t* percent);

    bool IsPending() const { return m_pending; }
    int32_t Cursor() const { return m_cursor; }

private:
    bool m_pending = true;
    int32_t m_cursor = 0;
    int32_t m_level = 0;
    char m_text[128] = {};
};

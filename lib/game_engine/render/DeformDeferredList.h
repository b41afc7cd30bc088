// The batches with translucent deformed instances this frame, drawn blended after the sorted work.
#pragma once

#include <cstdint>

class DynamicMeshUnlitVertex;

// One list for the program. A batch is listed once per flush of the list; past kMaxBatches its instances
// wait for the next flush.
class DeformDeferredList {
public:
    static constexpr int32_t kMaxBatches = 256;

    static void Add(DynamicMeshUnlitVertex& batch);
    // Replays every listed batch under a blended state without depth writes, then empties the list.
    static void Flush();
    static int32_t GetCount();
    static int32_t GetStamp();
};

// The ring of resolved faces shared by every mesh BSP, and the query stamp that makes each query test a face
// once.
#pragma once

#include <cstdint>

struct MeshFace;

// The ring holds 20,000 face records, allocated from the engine memory manager on first use. Records are
// handed out in turn; taking one back from a tree makes that tree resolve the face again when it next needs
// it. Main thread only.
class MeshFaceCache {
public:
    static constexpr int32_t kCapacity = 20000;

    // The next record of the ring, unlinked from the tree that held it; null when the ring can't be had.
    static MeshFace* Take();
    // Unlinks every record from its tree and frees the ring; the next Take allocates it again.
    static void Release();

    // Starts a query: the stamp every face tested by it is marked with.
    static int32_t BeginQuery();
    static int32_t CurrentQuery();

    // The position of the next record to hand out, and whether the ring is allocated.
    static int32_t NextPosition();
    static bool IsAllocated();
};

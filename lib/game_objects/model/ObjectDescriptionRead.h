// The bounds of one read of an object description from the state stream, and the objects the read created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GameObject;

// The server's bytes choose how deep descriptions nest, how many objects they create and which slots their
// children take; one read (one object-create message) stays within these bounds or fails.
struct ObjectDescriptionRead {
    // Levels of nested descriptions, the described object's own included.
    static constexpr int kMaxDepth = 8;
    // Objects created by the read, the described object not counted.
    static constexpr size_t kMaxObjects = 4096;
    // Child slot entries by which the read may grow the slot vectors of its objects.
    static constexpr size_t kMaxSlotGrowth = 65536;

    // An object that the read created, with the guid it was created under: the object may be gone from the
    // manager by the time a failed read is cleaned up, and is then known only by its address.
    struct Created {
        GameObject* object;
        uint16_t guid;
    };

    std::vector<Created> created;
    size_t slotGrowth = 0;
};

// The interface through which callers take 16-bit ids from a pool and give them back.
#pragma once

#include <cstdint>

class IdAllocator {
public:
    virtual ~IdAllocator() = default;
    // Hands out a free id; false, with id left alone, when none is left.
    virtual bool Allocate(uint16_t& id) = 0;
    // Hands out a free id, or 0 when none is left.
    virtual uint16_t AllocateId() = 0;
    // Takes a particular id out of the free ids; false when it is not among them.
    virtual bool Reserve(uint16_t id) = 0;
    // Gives an id back for reuse.
    virtual void Release(uint16_t id) = 0;
    // True while Allocate would succeed.
    virtual bool HasFree() const = 0;
};

// What the message constructors read of game objects and projectiles, as interfaces that the object model
// implements for its objects.
#pragma once

#include "messages/MessageVector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A game object as a message constructor reads it: its guid, its type codes and where and how it moves.
class MessageObject {
public:
    virtual ~MessageObject() = default;

    // The 16-bit guid that every message field of that object carries.
    virtual uint16_t GetGuid() const = 0;
    // True for the object's own type code, its bases' codes and 0.
    virtual bool IsKindOf(int typeCode) const = 0;
    virtual MessageVector GetPosition() const = 0;
    virtual MessageAngles GetAngles() const = 0;
    virtual MessageVector GetVelocity() const = 0;
    // The object's state flags; bit 0 of a weapon's is set while it fires.
    virtual uint32_t GetStateFlags() const = 0;
};

// One object inside a projectile's splash.
struct SplashEntry {
    uint16_t guid = 0;
    MessageVector position;
    uint32_t value = 0;
};

// A projectile: a game object with its definition and, once it has exploded, its splash list.
class MessageProjectile : public MessageObject {
public:
    // The definition's first value.
    virtual float GetInitialVelocity() const = 0;
    // The definition's next value, by which the initial velocity is scaled for the projectile's reach.
    virtual float GetReachFactor() const = 0;
    // The definition's 32-bit words, counted from 0; 0 for a word the definition does not have.
    virtual uint32_t GetDefinitionWord(size_t index) const = 0;
    // The objects inside the splash, in list order.
    virtual const std::vector<SplashEntry>& GetSplashList() const = 0;
};

// The guid of an object that may be absent: 0 for none.
inline uint16_t GuidOf(const MessageObject* object)
{
    return object != nullptr ? object->GetGuid() : 0;
}

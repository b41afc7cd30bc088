// A game object or projectile with plain fields, for the message constructors that read objects.
#pragma once

#include "messages/MessageObject.h"

#include <algorithm>
#include <map>
#include <vector>

namespace testkit {

// Stands in for a game object in tests: a test fills the public fields, and the overridden getters
// hand them to a message constructor. Nothing is computed or checked, so a message sees exactly
// what the test stored.
struct FakeMessageObject : MessageProjectile {
    uint16_t guid = 0;
    // Kind codes the object answers IsKindOf with true for, besides 0.
    std::vector<int> kinds;
    MessageVector position;
    MessageAngles angles{};
    MessageVector velocity;
    uint32_t stateFlags = 0;
    float initialVelocity = 0.0f;
    float reachFactor = 0.0f;
    std::map<size_t, uint32_t> definitionWords;
    std::vector<SplashEntry> splash;

    explicit FakeMessageObject(uint16_t guid_ = 0) : guid(guid_) {}

    uint16_t GetGuid() const override { return guid; }
    bool IsKindOf(int typeCode) const override
    {
        // Code 0 matches even when kinds is empty.
        return typeCode == 0 || std::find(kinds.begin(), kinds.end(), typeCode) != kinds.end();
    }
    MessageVector GetPosition() const override { return position; }
    MessageAngles GetAngles() const override { return angles; }
    MessageVector GetVelocity() const override { return velocity; }
    uint32_t GetStateFlags() const override { return stateFlags; }
    float GetInitialVelocity() const override { return initialVelocity; }
    float GetReachFactor() const override { return reachFactor; }
    uint32_t GetDefinitionWord(size_t index) const override
    {
        // A lookup with find leaves the map unchanged, which this const method requires; an index
        // the test did not set reads as 0.
        const auto it = definitionWords.find(index);
        return it == definitionWords.end() ? 0 : it->second;
    }
    // Returns a reference to the field, so it is valid just as long as this object lives.
    const std::vector<SplashEntry>& GetSplashList() const override { return splash; }
};

} // namespace testkit

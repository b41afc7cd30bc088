// What the offline training's mission script lets the use key do, and the use it waits for.
#pragma once

#include <cstdint>
#include <string_view>

// The mission script's permission list of {key, value} pairs ("DAT" with the prompt codes the use key may act
// on, "GOT" with the object types it may be used on) and its awaited use: an expected prompt code and an
// expected object type, 0 for none.
class MissionPermissions {
public:
    virtual ~MissionPermissions() = default;

    virtual bool IsPermitted(std::string_view key, int32_t value) = 0;
    virtual int32_t GetExpectedPrompt() = 0;
    virtual int32_t GetExpectedType() = 0;
    // The awaited use happened: both expectations become 0.
    virtual void ClearAwaitedUse() = 0;
};

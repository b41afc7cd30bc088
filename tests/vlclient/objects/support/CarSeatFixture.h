// The avatar seat tests' fixture: a one-seat car class ("car", its seat "driver" the driver's) beside the
// client avatar fixture's soldier, the player's avatar with a body and its animation system, and the
// avatar host's scheduler driven by hand.
#pragma once

#include "ClientAvatarFixture.h"
#include "utils/EventScheduler.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testkit {

class CarSeatFixture : public testing::Test, public ClientAvatarFixture {
protected:
    CarSeatFixture()
    {
        avatarHost.scheduler = &scheduler;
        definitions.Define("car")
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("radius", "2");
    }
    // The player's avatar with a body and its animation system.
    OpenClientAvatar& Player()
    {
        OpenClientAvatar& avatar = Make();
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar.GiveMeshes({Handle("mesh")});
        EXPECT_TRUE(avatar.BuildAnimationSystem());
        return avatar;
    }
    // The scheduler run on by the milliseconds.
    void Run(uint32_t ms)
    {
        now += ms;
        scheduler.RunUntil(now);
    }

    EventScheduler scheduler{0};
    uint32_t now = 0;
};

} // namespace testkit

// The deviation of a mounted weapon from its gunner's aim: masking, the flags, and the one-turn wrap.
#include "vlclient/shell/WeaponMountAim.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t Units(float degrees)
{
    return static_cast<int32_t>(degrees * 16384.0f / 360.0f);
}

TEST(WeaponMountAim, DeviationIsWrappedIntoHalfATurn)
{
    struct Row {
        const char* name;
        WeaponMountAim mount;
        int32_t vehicleAngle;
        float horizontal;
        float vertical;
    };
    const Row rows[] = {
        // 350 degrees of difference reads as -10, -350 as 10.
        {"350", {{0, Units(350.0f), 0}, 0, 0, true, false}, 0, -10.0f, 0.0f},
        {"-350", {{0, 0, 0}, Units(350.0f), 0, true, false}, 0, 10.0f, 0.0f},
        // The first turret angle counts negated; masking brings -90 degrees to 270, which wraps to -90.
        {"first angle", {{Units(90.0f), 0, 0}, 0, 0, false, false}, 0, -90.0f, 0.0f},
        // Pitch: aim minus turret, the vehicle's angle added before masking when the flag is set.
        {"pitch", {{0, 0, Units(10.0f)}, 0, Units(30.0f), true, false}, Units(100.0f), 0.0f, 20.0f},
        {"pitch on vehicle", {{0, 0, Units(10.0f)}, 0, Units(30.0f), true, true}, Units(355.0f), 0.0f, 25.0f},
        {"masked aim", {{0, 0, 0}, 16384 + Units(20.0f), 0, true, false}, 0, -20.0f, 0.0f},
    };
    for (const Row& row : rows) {
        float horizontal = 1e9f;
        float vertical = 1e9f;
        row.mount.Deviation(row.vehicleAngle, horizontal, vertical);
        EXPECT_NEAR(horizontal, row.horizontal, 0.05f) << row.name;
        EXPECT_NEAR(vertical, row.vertical, 0.05f) << row.name;
    }
}

} // namespace

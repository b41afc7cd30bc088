// Golden table of the vehicle and building mount messages: flags that travel as 1 only for the value 1, and
// the generic dump they share.
#include "messages/MountMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

// A row names the case and gives a function that builds the message, its bytes, its length in bits
// and a check on the fields. Here type 14, two 16-bit guids and an 8-bit seat make 48 bits; guid
// 300 is 0x012C and goes as 2C 01.
TEST(MountMessages, MountAndDismountVehicles)
{
    testkit::ExpectGoldenTable<MountVehicleMessage>({
        {"seat 2", [] { return std::make_unique<MountVehicleMessage>(12, 300, 2); }, "0E 0C 00 2C 01 02", 48,
         [](const MountVehicleMessage& m) {
             EXPECT_EQ(m.GetMountingGuid(), 12);
             EXPECT_EQ(m.GetVehicleGuid(), 300);
             EXPECT_EQ(m.GetSeat(), 2);
         }},
    });
    // Two single bits follow the guid, bail before kick, so the last byte is 80 for bail and 40
    // for kick. The 26 bits fill four bytes, the last six bits being padding. A stored 2 is not
    // cut to its low bit but compared with 1, and so reads back as false.
    testkit::ExpectGoldenTable<DismountVehicleMessage>({
        {"bail", [] { return std::make_unique<DismountVehicleMessage>(7, 1, 0); }, "0F 07 00 80", 26,
         [](const DismountVehicleMessage& m) {
             EXPECT_TRUE(m.GetBail());
             EXPECT_FALSE(m.GetKick());
         }},
        {"kick", [] { return std::make_unique<DismountVehicleMessage>(7, 0, 1); }, "0F 07 00 40", 26,
         [](const DismountVehicleMessage& m) { EXPECT_TRUE(m.GetKick()); }},
        {"a bail value of 2 travels as 0", [] { return std::make_unique<DismountVehicleMessage>(7, 2, 0); },
         "0F 07 00 00", 26, [](const DismountVehicleMessage& m) { EXPECT_FALSE(m.GetBail()); }},
    });

    // The family has no dumps of its own: the generic dump, exactly.
    MountVehicleMessage mount(12, 300, 2);
    std::string text;
    mount.Dump(text);
    // No Pack call comes before Dump, yet the six bytes are there. In the text line a byte takes
    // three columns, and all six come out blank, even 2C, which is a comma in ASCII.
    EXPECT_EQ(text,
              "Message type:   14 (PPT_MOUNTVEHICLE)\n        length: 6\n        binary: 0E 0C 00 2C 01 02 \n"
              "        text:                     ");
}

TEST(MountMessages, CargoAndBuildings)
{
    // The guids 1, 2 and 3 and the mount point 4 all differ, so two fields in the wrong order
    // would show in the bytes and in the getters. Three guids and one byte after the type make 64
    // bits.
    testkit::ExpectGoldenTable<MountVehicleCargoMessage>({
        {"load", [] { return std::make_unique<MountVehicleCargoMessage>(1, 2, 3, 4); },
         "3E 01 00 02 00 03 00 04", 64,
         [](const MountVehicleCargoMessage& m) {
             EXPECT_EQ(m.GetCargoGuid(), 2);
             EXPECT_EQ(m.GetCarrierGuid(), 3);
             EXPECT_EQ(m.GetMountPoint(), 4);
         }},
    });
    // Three flag bits follow the two guids, in the order of the constructor's last arguments: 1,
    // 1, 1 gives E0, and 0, 0, 1 gives 20. An avatar guid of 0 is sent like any other and takes
    // its full 16 bits.
    testkit::ExpectGoldenTable<DismountVehicleCargoMessage>({
        {"all flags set",
         [] { return std::make_unique<DismountVehicleCargoMessage>(0x0102, 0x0304, 1, 1, 1); },
         "3F 02 01 04 03 E0", 43,
         [](const DismountVehicleCargoMessage& m) {
             EXPECT_TRUE(m.GetBail());
             EXPECT_TRUE(m.GetExtraFlag());
             EXPECT_TRUE(m.GetKick());
         }},
        {"owner ejects the cargo",
         [] { return std::make_unique<DismountVehicleCargoMessage>(0, 0x0304, 0, 0, 1); },
         "3F 00 00 04 03 20", 43,
         [](const DismountVehicleCargoMessage& m) { EXPECT_EQ(m.GetAvatarGuid(), 0); }},
    });
    testkit::ExpectGoldenTable<DismountBuildingMessage>({
        {"leave", [] { return std::make_unique<DismountBuildingMessage>(5, 6); }, "7C 05 00 06 00", 40,
         [](const DismountBuildingMessage& m) { EXPECT_EQ(m.GetBuildingGuid(), 6); }},
    });
    // The layout is that of the dismount message above with one byte added for the mount point,
    // which takes it from 40 to 48 bits.
    testkit::ExpectGoldenTable<MountBuildingMessage>({
        {"mount point 7", [] { return std::make_unique<MountBuildingMessage>(5, 6, 7); }, "7D 05 00 06 00 07",
         48, [](const MountBuildingMessage& m) { EXPECT_EQ(m.GetMountPoint(), 7); }},
    });
}

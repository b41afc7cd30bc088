// Golden tables of the attachment, mounting and object attribute messages: the attach slot in prefix form
// without alignment, 8-bit detach angles, the cargo point's own-indent dump and the text attribute.
#include "messages/AttachmentMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

// Both guids follow the type byte as 16 bits with the low byte first, so guid 1 shows as 01 00.
// The tails differ: attach ends in the slot number, detach in a 56-bit position and three angle
// bytes.
TEST(AttachmentMessages, AttachAndDetach)
{
    // A row holds a name, a factory, the expected bytes, the length in bits and, where given, a
    // check and dump lines. Slot 5 goes into a single byte with its top bit set, 80 + 05 = 85.
    // Slot 300 is 0x012C and goes as two bytes, high byte first with the top bit clear, so that
    // message is 8 bits longer.
    testkit::ExpectGoldenTable<ObjectAttachMessage>({
        {"slot 5 in one byte",
         [] { return std::make_unique<ObjectAttachMessage>(1, 2, 5); },
         "28 01 00 02 00 85",
         48,
         [](const ObjectAttachMessage& m) { EXPECT_EQ(m.GetAttachmentSlot(), 5); },
         {Field("Parent Guid: 1"), Field("Child Guid: 2"), Field("Attachment slot: 5")}},
        {"slot 300 in two bytes", [] { return std::make_unique<ObjectAttachMessage>(1, 2, 300); },
         "28 01 00 02 00 01 2C", 56,
         [](const ObjectAttachMessage& m) { EXPECT_EQ(m.GetAttachmentSlot(), 300); }},
    });
    testkit::ExpectGoldenTable<ObjectDetachMessage>({
        {"angles as their top 8 bits",
         [] {
             // An angle travels in steps of 128: 16383 / 128 gives 127, sent as 7F, and 127 * 128
             // reads back as 16256. An angle of 128 goes as 01 and comes back whole.
             return std::make_unique<ObjectDetachMessage>(1, 2, MessageVector{},
                                                          MessageAngles{16383, 128, 0});
         },
         "26 01 00 02 00 00 00 00 00 00 00 00 7F 01 00",
         120,
         [](const ObjectDetachMessage& m) {
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{16256, 128, 0}));
         },
         {Field("Parent: 1"), Field("Child: 2"), Field("Position: 0.000000,0.000000,0.000000"),
          Field("Orientation: 16256,128,0")}},
    });
}

TEST(AttachmentMessages, CargoMountPointStatus)
{
    // The type, four guids, the mount point byte and a 4-bit status make 8 + 64 + 8 + 4 = 84 bits.
    // 17 & 15 is 1, which sits in the high half of the last byte, hence 10.
    testkit::ExpectGoldenTable<CargoMountPointStatusMessage>({
        {"status 17 travels as 1",
         [] { return std::make_unique<CargoMountPointStatusMessage>(1, 2, 3, 4, 5, 17); },
         "40 01 00 02 00 03 00 04 00 05 10", 84,
         [](const CargoMountPointStatusMessage& m) {
             EXPECT_EQ(m.GetDismountingGuid(), 4);
             EXPECT_EQ(m.GetMountPointId(), 5);
             EXPECT_EQ(m.GetMountPointStatus(), 1);
         }},
    });

    // The length in the dump counts whole bytes, so 84 bits print as 11. The text is compared as
    // one string, so a changed space, label or line order fails here.
    CargoMountPointStatusMessage status(1, 2, 3, 4, 5, 6);
    std::string text;
    status.Dump(text);
    EXPECT_EQ(text, "   Message type:    64 (PPT_CARGOMOUNTPOINTSTATUS)\n"
                    "         length: 11\n"
                    "   Vehicle Guid:    1\n"
                    "V Occupant Guid:    2\n"
                    "V Mounting Guid:    3\n"
                    "V Dismounting Guid: 4\n"
                    "    Mount Pt Id:    5\n"
                    "Mount Pt Status:    6\n");
}

TEST(AttachmentMessages, PathMountOffshoreAndStringAttribute)
{
    // The flag is one bit after the byte for 3: it fills the top of the last byte as 80 and brings
    // the length to 49 bits.
    testkit::ExpectGoldenTable<DelayedPathMountMessage>({
        {"as the client sends it", [] { return std::make_unique<DelayedPathMountMessage>(1, 2, 3, true); },
         "59 01 00 02 00 03 80", 49, [](const DelayedPathMountMessage& m) { EXPECT_TRUE(m.GetFlag()); }},
    });
    // The state takes two bits. 2 is binary 10, which leaves 80 in the last byte, and 8 + 32 + 2 =
    // 42.
    testkit::ExpectGoldenTable<OffshoreVehicleMessage>({
        {"state 2", [] { return std::make_unique<OffshoreVehicleMessage>(1, 2, 2); }, "85 01 00 02 00 80", 42,
         [](const OffshoreVehicleMessage& m) { EXPECT_EQ(m.GetState(), 2); }},
    });
    // Only the dump stops at U+0100. The message itself carries and returns all four units, 16
    // bits each after the one-byte prefix.
    testkit::ExpectGoldenTable<SetStringAttributeMessage>({
        {"empty outfit name",
         [] { return std::make_unique<SetStringAttributeMessage>(0x0102, 0, u""); },
         "92 02 01 00 80",
         40,
         nullptr,
         {Field("Attribute: PSA_OUTFITNAME"), Field("Value: ")}},
        {"another attribute; the value stops before U+0100",
         [] { return std::make_unique<SetStringAttributeMessage>(0x0102, 7, u"Ab\u0100c"); },
         "",
         40 + 4 * 16,
         [](const SetStringAttributeMessage& m) { EXPECT_EQ(m.GetValue(), u"Ab\u0100c"); },
         {Field("Attribute: 7"), Field("Value: Ab")}},
    });

    // A value longer than the bytes left reads as empty.
    const std::vector<uint8_t> shortValue = testkit::Hex("92 02 01 00 85 41 00");
    SetStringAttributeMessage received;
    // Prefix 85 announces 5 units, or 10 bytes, but only 41 00 follows. UnpackFrom still returns
    // true, so its result does not tell a caller that the value arrived whole.
    ASSERT_TRUE(received.UnpackFrom(shortValue.data(), shortValue.size()));
    EXPECT_TRUE(received.GetValue().empty());
}

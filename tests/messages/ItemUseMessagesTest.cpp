// Golden tables of the item use messages: the use-item layout and dump, reload, ammunition type, unuse and
// action cancel.
#include "messages/ItemUseMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

// The layout has a fixed size. The ray and the orientation have no present bits, so a message
// without them is as long as one with them, 257 bits. That is one bit more than 32 bytes, which is
// why the dump reports 33.
TEST(ItemUseMessages, UseItem)
{
    testkit::ExpectGoldenTable<UseItemMessage>({
        {"without ray or orientation: zeros",
         [] { return std::make_unique<UseItemMessage>(1, 2, 3, 0x12345678u, 4, true); }, "", 257,
         [](const UseItemMessage& m) {
             // Ray and orientation are optional pointers in the constructor. When they are left
             // out, zeros are sent, and the receiver can't tell this from a real ray at the
             // origin.
             EXPECT_EQ(m.GetRayStart(), MessageVector{});
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{0, 0, 0}));
             EXPECT_EQ(m.GetClientTargetClassId(), 0x12345678u);
         }},
        {"with ray and orientation",
         [] {
             const MessageVector start{100.5f, 200.25f, 50.0f}, hit{8000.0f, 1.0f, 1023.0f};
             const MessageAngles orientation{16383, 0, 8192};
             return std::make_unique<UseItemMessage>(1, 2, 3, 0x12345678u, 4, true, &start, &hit,
                                                     &orientation);
         },
         "", 257,
         [](const UseItemMessage& m) {
             // Positions are rounded to a fixed step on the wire, so they are compared within a
             // tolerance. Height has its own, coarser one of 1/64 against 1/128 for x and y.
             EXPECT_NEAR(m.GetRayStart().x, 100.5f, 1.0f / 128);
             EXPECT_NEAR(m.GetRayStart().y, 200.25f, 1.0f / 128);
             EXPECT_NEAR(m.GetRayStart().z, 50.0f, 1.0f / 64);
             // Each angle is sent in 8 bits with a step of 128: 16383 / 128 is 127 after cutting,
             // which reads back as 127 * 128 = 16256. 8192 is 64 steps and survives exactly.
             EXPECT_EQ(m.GetOrientation(), (MessageAngles{16256, 0, 8192}));
         }},
    });

    const MessageAngles orientation{16383, 0, 8192};
    // The orientation is given without a ray, so the pointers are independent of each other. The
    // long run of zeros in the bytes below is the two empty positions.
    UseItemMessage use(1, 2, 3, 0x12345678u, 4, true, nullptr, nullptr, &orientation);
    use.Pack();
    // After the 32-bit slot index the fire flag takes a single bit, the 80, and everything behind
    // it is shifted by one bit. So the angle codes 127, 0 and 64 show as 3F 80 20, and the class
    // id 78 56 34 12 as 3C 2B 1A 09 00.
    EXPECT_EQ(
        testkit::HexOf(use),
        "10 01 00 02 00 03 00 04 00 00 00 80 00 00 00 00 00 00 00 00 00 00 00 00 00 3F 80 20 3C 2B 1A 09 00");
    const MessageVector start{100.5f, 200.25f, 50.0f};
    UseItemMessage received;
    UseItemMessage withRay(1, 2, 3, 77, -1, false, &start, &start, &orientation);
    // Pack has to come before GetBytes and GetByteLength, which hand the finished stream to the
    // receiver.
    withRay.Pack();
    ASSERT_TRUE(received.UnpackFrom(withRay.GetBytes(), withRay.GetByteLength()));
    std::string text;
    // The dump is taken from the received message, so it shows values after the wire: the first
    // angle is 16256, not 16383. The slot index -1 comes back signed, and positions print as whole
    // numbers.
    received.Dump(text);
    EXPECT_EQ(text, "Message type:   16 (PPT_USEITEM)\n"
                    "        length: 33\n"
                    "        User Guid: 1\n"
                    "        UsedItem Guid: 2\n"
                    "        Target Guid: 3\n"
                    "        Old SlotIndex: -1\n"
                    "        Weapon Fire Use: 0\n"
                    "        RayTrace Start Position: <100, 200, 50>\n"
                    "        Raytrace Intersection Position: <100, 200, 50>\n"
                    "        Orientation: <16256, 0, 8192>\n"
                    " Client Target ClassID: 77\n");
}

// These messages hold plain fields without strings, so their lengths are simple sums. The cancel
// message alone does not end on a byte boundary: 8 + 16 + 16 + 4 = 44 bits.
TEST(ItemUseMessages, UnuseReloadAmmoAndCancel)
{
    testkit::ExpectGoldenTable<UnuseItemMessage>({
        {"stop", [] { return std::make_unique<UnuseItemMessage>(1, 2); }, "25 01 00 02 00", 40,
         [](const UnuseItemMessage& m) { EXPECT_EQ(m.GetItemGuid(), 2); }},
    });
    testkit::ExpectGoldenTable<ReloadMessage>({
        {"the client's request", [] { return std::make_unique<ReloadMessage>(7, 0, -1); },
         "0D 07 00 00 00 00 00 FF FF FF FF", 88,
         [](const ReloadMessage& m) {
             // Quantity and ammunition slot are 32-bit fields, 8 + 16 + 32 + 32 = 88 bits. The
             // slot is signed: -1 travels as FF FF FF FF and has to read back as -1.
             EXPECT_EQ(m.GetQuantity(), 0);
             EXPECT_EQ(m.GetAmmoSlot(), -1);
         }},
    });
    testkit::ExpectGoldenTable<ChangeAmmoTypeMessage>({
        {"switch",
         [] { return std::make_unique<ChangeAmmoTypeMessage>(0x0102, 0); },
         "45 02 01 00 00 00 00",
         56,
         nullptr,
         {"Message type:   69 (PPT_CHANGEAMMOTYPE)", Field("Guid: 258"), Field("Ammo Count: 0")}},
    });
    // The action is the first constructor argument but the last field on the wire, where it fills
    // the upper half of the final byte. 17 is 10001 in binary and loses its top bit, so both rows
    // expect the same bytes.
    testkit::ExpectGoldenTable<ActionCancelMessage>({
        {"action 1", [] { return std::make_unique<ActionCancelMessage>(1, 5, 9); }, "21 05 00 09 00 10", 44,
         [](const ActionCancelMessage& m) {
             EXPECT_EQ(m.GetActionType(), 1);
             EXPECT_EQ(m.GetAvatarGuid(), 5);
             EXPECT_EQ(m.GetTargetGuid(), 9);
         }},
        {"action 17 travels as its low 4 bits",
         [] { return std::make_unique<ActionCancelMessage>(17, 5, 9); }, "21 05 00 09 00 10", 44,
         [](const ActionCancelMessage& m) { EXPECT_EQ(m.GetActionType(), 1); }},
    });
}

// Object creation headers read up to the object's own data, and golden tables of the deletion, destruction,
// holding, quantity and current-avatar messages.
#include "messages/ObjectLifecycleMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testkit::Field;

namespace {

// An object create as the server sends it: the header, optionally a parent with a slot given as raw bytes,
// and three bits of object data (101) behind it.
std::vector<uint8_t> CreateBytes(int type, bool withParent, std::vector<uint8_t> slotBytes = {})
{
    MessageBitStream s;
    s.WriteU8(static_cast<uint8_t>(type));
    // The flag says "top level", so it is the opposite of withParent. The parent's guid follows
    // only when the flag is 0, and a reader must look at the flag before it knows where the class
    // code starts.
    s.WriteFlag(!withParent);
    if (withParent)
        s.WriteGuid(0x0A0B);
    s.WriteBitsMasked(0x155, 10);
    s.WriteGuid(0x1234);
    // The slot comes last in the header and lies off the byte boundary. It is given as raw bytes,
    // so the caller chooses the one-byte or the two-byte form.
    for (uint8_t byte : slotBytes)
        s.WriteU8(byte);
    s.WriteBitsMasked(0b101, 3);
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetByteLength());
}

} // namespace

// After the type come 1 flag bit, 10 bits of class code and a 16-bit guid, 27 in all; a parent
// guid makes it 43. The slot uses the same form as string counts: 85 is 5 in one byte, 01 2C is
// 300 in two.
TEST(ObjectLifecycleMessages, ObjectCreateStopsExactlyAtTheObjectData)
{
    struct Case {
        const char* name;
        int type;
        bool withParent;
        std::vector<uint8_t> slotBytes;
        uint16_t parent;
        int32_t slot;
        uint32_t headerBits;
    };
    for (const Case& c : {
             Case{"top level: 27 bits after the type", PPT_OBJECTCREATE, false, {}, 0, 0, 8 + 27},
             Case{"slot 5 as one unaligned byte",
                  PPT_OBJECTCREATEDETAILED,
                  true,
                  {0x85},
                  0x0A0B,
                  5,
                  8 + 43 + 8},
             Case{"slot 300 as two bytes", PPT_OBJECTCREATE, true, {0x01, 0x2C}, 0x0A0B, 300, 8 + 43 + 16},
         }) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = CreateBytes(c.type, c.withParent, c.slotBytes);
        ObjectCreateMessage create;
        create.UnpackFrom(bytes.data(), bytes.size());
        EXPECT_FALSE(create.IsValid()) << "object creates carry no validity";
        EXPECT_EQ(create.GetType(), c.type);
        EXPECT_EQ(create.IsDetailed(), c.type == PPT_OBJECTCREATEDETAILED);
        EXPECT_EQ(create.GetClassCode(), 0x155);
        EXPECT_EQ(create.GetGuid(), 0x1234);
        EXPECT_EQ(create.GetParentGuid(), c.parent);
        EXPECT_EQ(create.GetSlot(), c.slot);
        // The message must leave its stream on the first bit of the object's own data, since
        // whoever reads the object goes on from there. Reading 101 next confirms it, as a position
        // one bit off would give another value.
        EXPECT_EQ(create.GetObjectStream().GetReadPosition(), c.headerBits);
        EXPECT_EQ(create.GetObjectStream().ReadUnsigned(3), 0b101u);
    }

    // Header fields cut short: the receivers catch the underflow.
    const std::vector<uint8_t> bytes = CreateBytes(PPT_OBJECTCREATE, true, {0x01, 0x2C});
    ObjectCreateMessage cut;
    // Seven bytes are 56 bits. The fields before the slot end at bit 51 and the slot's first byte
    // would need 59, so the cut falls inside the slot.
    EXPECT_THROW(cut.UnpackFrom(bytes.data(), 7), BitStream::EBufferUnderflow);
}

// A message built without data keeps type 0 and length 0 even when dumped, whereas a received one
// dumps the bytes it was given.
TEST(ObjectLifecycleMessages, ObjectCreateIsNeverPacked)
{
    ObjectCreateMessage built;
    EXPECT_EQ(testkit::DumpLines(built),
              (std::vector<std::string>{"Message type:   0 (PPT_NULL)", "        length: 0",
                                        "        binary: ", "        text:   "}));

    const std::vector<uint8_t> bytes = CreateBytes(PPT_OBJECTCREATE, false);
    ObjectCreateMessage loaded;
    loaded.UnpackFrom(bytes.data(), bytes.size());
    // After type 17 come flag 1, class code 01010101 01, guid 00110100 00010010 and the data bits
    // 101. Regrouped into bytes they are AA A6 82 54, the last two bits being padding. The dump
    // thus includes the object's data, not just the header.
    EXPECT_THAT(testkit::DumpLines(loaded), ::testing::Contains("        binary: 17 AA A6 82 54 "));
}

TEST(ObjectLifecycleMessages, DeleteDestroyHeldQuantityAndCurrentAvatar)
{
    // The two rows use different constructors, one taking an object and one a bare guid. Both give
    // the same guid bytes and differ just in the fade-out bit. The second row passes nullptr where
    // the others have a check.
    testkit::ExpectGoldenTable<ObjectDeleteMessage>({
        {"fade out",
         [] { return std::make_unique<ObjectDeleteMessage>(testkit::FakeMessageObject(0x0102), true); },
         "19 02 01 80",
         25,
         [](const ObjectDeleteMessage& m) { EXPECT_TRUE(m.GetFadeOut()); },
         {"Message type:   25 (PPT_OBJECTDELETE)", "        length: 4", Field("Guid: 258"),
          Field("Fade Out: true")}},
        {"vanish",
         [] { return std::make_unique<ObjectDeleteMessage>(0x0102, false); },
         "19 02 01 00",
         25,
         nullptr,
         {Field("Fade Out: false")}},
    });
    // The position follows three guids without alignment. x = 1 is code 128, y = 2 is 256 and z =
    // 3 is 192; the 20-bit fields send 80 00 0 and 00 01 0, which join to 80 00 00 00 10 before z
    // adds C0 00. All three values are whole steps and so read back exactly.
    testkit::ExpectGoldenTable<DestroyMessage>({
        {"destroyed in play",
         [] {
             return std::make_unique<DestroyMessage>(1, 2, 3, MessageVector{1, 2, 3});
         },
         "0C 01 00 02 00 03 00 80 00 00 00 10 C0 00",
         112,
         [](const DestroyMessage& m) {
             EXPECT_EQ(m.GetAttackerGuid(), 2);
             EXPECT_EQ(m.GetWeaponGuid(), 3);
             EXPECT_EQ(m.GetPosition(), (MessageVector{1, 2, 3}));
         },
         {"Message type:   12 (PPT_DESTROY)"}},
    });
    // The held slot is one byte in which FF reads back as -1, so 254 is the highest slot number
    // that can be told from an empty hand.
    testkit::ExpectGoldenTable<ObjectHeldMessage>({
        {"nothing held goes out as FF",
         [] { return std::make_unique<ObjectHeldMessage>(-1, 7, false); },
         "31 07 00 FF 00",
         33,
         [](const ObjectHeldMessage& m) {
             EXPECT_EQ(m.GetHeld(), -1);
             EXPECT_FALSE(m.GetPostEvent());
         },
         // Held has no line end; Post Event is not dumped.
         {Field("Guid: 7"), Field("Held: -1")}},
        {"slot 254 stays 254", [] { return std::make_unique<ObjectHeldMessage>(254, 7, true); },
         "31 07 00 FE 80", 33,
         [](const ObjectHeldMessage& m) {
             EXPECT_EQ(m.GetHeld(), 254);
             EXPECT_TRUE(m.GetPostEvent());
         }},
    });
    // The time stamp takes 10 bits, so the fields behind it lie two bits off the byte boundary.
    // That is why parent 0x0304 appears as 01 00 and the last two quantity bits end up in the C0.
    testkit::ExpectGoldenTable<InventoryStateMessage>({
        {"all 32 quantity bits set dump as -1",
         [] { return std::make_unique<InventoryStateMessage>(0x0102, 5, 0x0304, -1); },
         "36 02 01 05 01 00 FF FF FF FF C0",
         82,
         [](const InventoryStateMessage& m) { EXPECT_EQ(m.GetQuantity(), -1); },
         {Field("Guid: 258"), Field("Time Stamp: 5"), "  ParentGuid: 772", "    Quantity: -1"}},
    });
    testkit::ExpectGoldenTable<SetCurrentAvatarMessage>({
        {"the generic dump, then the guid", [] { return std::make_unique<SetCurrentAvatarMessage>(0x0141); },
         "30 41 01", 24, [](const SetCurrentAvatarMessage& m) { EXPECT_EQ(m.GetGuid(), 0x0141); }},
    });

    SetCurrentAvatarMessage avatar(0x0141);
    EXPECT_EQ(testkit::DumpLines(avatar),
              (std::vector<std::string>{"Message type:   48 (PPT_SETCURRENTAVATAR)", "        length: 3",
                                        "        binary: 30 41 01 ", "        text:    0  A    ",
                                        Field("Guid: 321")}));
}

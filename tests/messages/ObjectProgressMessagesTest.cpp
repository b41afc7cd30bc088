// Golden tables of the quantity, repair, hacking and pick-up messages.
#include "messages/ObjectProgressMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

// Both messages share one layout of type, 16-bit guid and 32-bit number, 56 bits in all. The
// number goes low byte first, so 500, which is 0x1F4, is sent as F4 01 00 00. The percentage also
// takes the full 32 bits.
TEST(ObjectProgressMessages, QuantityAndRepair)
{
    testkit::ExpectGoldenTable<QuantityUpdateMessage>({
        {"quantity", [] { return std::make_unique<QuantityUpdateMessage>(0x0102, 500); },
         "3B 02 01 F4 01 00 00", 56,
         [](const QuantityUpdateMessage& m) {
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetQuantity(), 500);
         }},
    });
    testkit::ExpectGoldenTable<RepairMessage>({
        {"repair",
         [] { return std::make_unique<RepairMessage>(0x0102, 100); },
         "4B 02 01 64 00 00 00",
         56,
         [](const RepairMessage& m) { EXPECT_EQ(m.GetPercentage(), 100); },
         {"Message type:   75 (PPT_REPAIR)", "        length: 7", Field("Guid: 258"),
          Field("Percentage: 100")}},
    });
}

TEST(ObjectProgressMessages, HackObject)
{
    // The constructor takes the hacker first, but the stream carries the empire, then the hacked
    // guid, then the hacker's. Empire 11 comes before 0A 00, which gives C2 80, and the two extra
    // bits shift all that follows. The sum is 8 + 2 + 16 + 16 + 8 + 32 + 8 = 90 bits.
    testkit::ExpectGoldenTable<HackObjectMessage>({
        {"no empire travels as 11",
         [] { return std::make_unique<HackObjectMessage>(20, 10, -1, 50, 1.5f, 4); },
         "53 C2 80 05 00 0C 80 00 30 0F C1 00",
         90,
         [](const HackObjectMessage& m) {
             EXPECT_EQ(m.GetEmpire(), -1);
             EXPECT_EQ(m.GetHackedGuid(), 10);
             EXPECT_EQ(m.GetHackerGuid(), 20);
             EXPECT_EQ(m.GetPercentage(), 50);
             EXPECT_EQ(m.GetDuration(), 1.5f);
             EXPECT_EQ(m.GetMode(), HackObjectMessage::kComplete);
         },
         {"Message type:   83 (PPT_HACKOBJECT)", "  Hacked  Guid: 10", "  Hacker  Guid: 20",
          "    Percentage: 50", "      Duration: 1.500000", "          Mode: Complete"}},
        {"empire 2",
         [] { return std::make_unique<HackObjectMessage>(1, 2, 2, 0, 0.0f, 200); },
         "",
         90,
         [](const HackObjectMessage& m) { EXPECT_EQ(m.GetEmpire(), 2); },
         {"          Mode: Unknown (200)"}},
    });
    // A mode without a name is not an error: its number is put into the text, so a dump still
    // shows what arrived.
    const std::pair<int32_t, const char*> modes[] = {
        {5, "Hacked"}, {6, "UnHacked"}, {7, "MaxObject"}, {0, "Invalid"}, {8, "Unknown (8)"}};
    for (const auto& [mode, name] : modes)
        EXPECT_EQ(HackObjectMessage::ModeName(mode), name);
}

TEST(ObjectProgressMessages, DropAndPickUp)
{
    // The action takes two bits, so both guids lie off the byte boundary: 01 followed by 02 01
    // gives 40 80 and a leftover 01. With the type and two guids that makes 8 + 2 + 32 = 42 bits.
    testkit::ExpectGoldenTable<GenericObjectAction2Message>({
        {"pick up",
         [] {
             // Both objects are gone once this function returns, before the message is used. The
             // message therefore has to take their guids in its constructor and may not keep the
             // pointers.
             const testkit::FakeMessageObject avatar(0x0102), item(0x0304);
             return std::make_unique<GenericObjectAction2Message>(1, &avatar, &item);
         },
         "80 40 80 41 00 C0",
         42,
         [](const GenericObjectAction2Message& m) {
             EXPECT_EQ(m.GetActionType(), GenericObjectAction2Message::kAvatarPickUpObject);
             EXPECT_EQ(m.GetObjectGuid(), 0x0102);
             EXPECT_EQ(m.GetSecondObjectGuid(), 0x0304);
         },
         {"      Message type: 128 (PPT_GENERICOBJECTACTION2)", "            length: 6",
          "       Action type: 1 (AvatarPickUpObject)", "       Object Guid: 258",
          "Second object Guid: 772"}},
    });

    const testkit::FakeMessageObject avatar(1), item(2);
    // Action 2 is refused although both objects are there, and the other two because one object is
    // missing. A refused message is not valid and keeps type 0, so callers must ask IsValid before
    // they send it.
    const GenericObjectAction2Message refused[] = {
        {2, &avatar, &item}, {0, nullptr, &item}, {1, &avatar, nullptr}};
    for (const GenericObjectAction2Message& m : refused) {
        EXPECT_FALSE(m.IsValid());
        EXPECT_EQ(m.GetType(), 0);
    }
    GenericObjectAction2Message received;
    // C0 starts with the bits 11, action 3, the highest the field can hold. Receiving is more
    // lenient than building: the message unpacks, and the dump marks the action as invalid.
    const std::vector<uint8_t> three = testkit::Hex("80 C0 00 00 00 00");
    ASSERT_TRUE(received.UnpackFrom(three.data(), three.size()));
    EXPECT_THAT(testkit::DumpLines(received), ::testing::Contains("       Action type: 3 (INVALID TYPE)"));
}

// Golden tables of the hit messages: a hit with and without a target, the hit notice, and a splash hit whose
// Count matches the entries that travel.
#include "messages/HitMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::FakeMessageObject;
using testkit::Field;

// Checks how hit messages are packed from fake game objects and what a receiver gets back. A hit
// has a flag that decides whether the target and both positions follow, and without them the
// message is not valid. A splash hit is lopsided: the sender writes its entries after the count,
// but the receiving class stops at the count. Its entries are therefore read back by hand with a
// bit stream.
TEST(HitMessages, HitWithATarget)
{
    testkit::ExpectGoldenTable<HitMessage>({
        {"target, weapon position and hit location",
         [] {
             // The target and the weapon are gone once this lambda returns, and Pack runs after
             // that, so the message must take their guids in its constructor.
             FakeMessageObject target(0x0304);
             return std::make_unique<HitMessage>(5, &target, FakeMessageObject(0x0102),
                                                 MessageVector{1, 2, 3}, MessageVector{4096, 0, 512});
         },
         "09 05 00 80 60 80 70 00 00 00 02 18 00 00 00 10 00 00 00 10 00",
         163,
         [](const HitMessage& m) {
             EXPECT_EQ(m.GetTargetGuid(), 0x0304);
             EXPECT_EQ(m.GetWeaponPosition(), (MessageVector{1, 2, 3}));
             EXPECT_EQ(m.GetHitLocation(), (MessageVector{4096, 0, 512}));
         },
         {"Message type:   9 (PPT_HIT)", "        length: 21", Field("Time Stamp: 5"),
          Field("Target Guid: 772"), Field("Weapon Guid: 258"),
          Field("Hit Location: 4096.00, 0.00, 512.00")}},
    });
}

TEST(HitMessages, HitWithoutATargetStopsAfterTheFlagAndIsNotValid)
{
    HitMessage sent(5, nullptr, FakeMessageObject(0x0102), MessageVector{1, 2, 3}, MessageVector{4, 5, 6});
    sent.Pack();
    // The time stamp takes 10 bits and the weapon guid 16, so the flag is bit 35: 8 + 10 + 16 + 1.
    // The last byte 40 is the end of the guid, 01, then the flag 0 and padding. With a target, 16
    // + 56 + 56 more bits follow, 163 in total.
    EXPECT_EQ(testkit::HexOf(sent), "09 05 00 80 40");
    EXPECT_EQ(sent.GetBitLength(), 35u);

    HitMessage received;
    EXPECT_FALSE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
    // The weapon guid precedes the flag and is therefore filled in although UnpackFrom returns
    // false; the fields behind the flag keep their defaults.
    EXPECT_EQ(received.GetWeaponGuid(), 0x0102);
    EXPECT_EQ(received.GetTargetGuid(), 0);
    EXPECT_EQ(received.GetHitLocation(), MessageVector{});
    EXPECT_EQ(received.GetStream().GetReadPosition(), 35u);
}

TEST(HitMessages, HitNotice)
{
    testkit::ExpectGoldenTable<HitNoticeMessage>({
        {"source and target",
         [] { return std::make_unique<HitNoticeMessage>(0x0102, 0x0304); },
         "0A 02 01 04 03",
         40,
         [](const HitNoticeMessage& m) {
             EXPECT_EQ(m.GetSourceGuid(), 0x0102);
             EXPECT_EQ(m.GetTargetGuid(), 0x0304);
         },
         {"Message type:   10 (Unknown)"}},
    });
}

TEST(HitMessages, SplashHitCountsOnlyTheEntriesItWrites)
{
    FakeMessageObject projectile(0x0506);
    // The middle entry has the value 0 and must be left out of both the count and the bytes.
    projectile.splash = {{0x0A, {1, 2, 3}, 40}, {0x0B, {4, 5, 6}, 0}, {0x0C, {7, 8, 9}, 15}};
    FakeMessageObject direct(0x0A);

    testkit::ExpectGoldenTable<SplashHitMessage>({
        {"three listed, the middle one without a value",
         [&] {
             return std::make_unique<SplashHitMessage>(9, &direct, projectile, MessageVector{10, 20, 30});
         },
         "",
         138 + 2 * 104,
         [](const SplashHitMessage& m) {
             // The fixed part is 138 bits: type 8, time stamp 10, two guids of 16, position 56 and
             // count 32. An entry adds 16 + 56 + 32 = 104. A null direct target is sent as guid 0,
             // so that row is 138 bits too.
             EXPECT_EQ(m.GetWeaponGuid(), 0x0506);
             EXPECT_EQ(m.GetDirectTargetGuid(), 0x0A);
             EXPECT_EQ(m.GetCount(), 2u);
             EXPECT_TRUE(m.GetEntries().empty()) << "the client reads up to Count only";
         },
         {Field("Time Stamp: 9"), Field("Weapon Guid: 1286"), Field("Hit Location: 10.00, 20.00, 30.00")},
         138},
        {"no direct target, empty list",
         [&] {
             return std::make_unique<SplashHitMessage>(9, nullptr, FakeMessageObject(0x0506),
                                                       MessageVector{});
         },
         "", 138,
         [](const SplashHitMessage& m) {
             EXPECT_EQ(m.GetDirectTargetGuid(), 0);
             EXPECT_EQ(m.GetCount(), 0u);
         }},
    });

    // A reader that reads by Count finds exactly the entries and then the end of the message.
    SplashHitMessage sent(9, &direct, projectile, MessageVector{10, 20, 30});
    sent.Pack();
    MessageBitStream reader;
    reader.SetData(sent.GetBytes(), static_cast<uint32_t>(sent.GetByteLength()));
    // The count is the last 32 bits of the fixed part, so the entries begin right after it.
    reader.SetReadPosition(138 - 32);
    ASSERT_EQ(reader.ReadU32(), 2u);
    // Entries 0 and 2 must follow each other directly, in list order, with no gap for the one left
    // out.
    for (const SplashEntry& expected : {projectile.splash[0], projectile.splash[2]}) {
        EXPECT_EQ(reader.ReadGuid(), expected.guid);
        EXPECT_EQ(reader.ReadPosition(), expected.position);
        EXPECT_EQ(reader.ReadU32(), expected.value);
    }
    // 138 + 2 * 104 = 346: no bits remain after the second entry.
    EXPECT_EQ(reader.GetReadPosition(), sent.GetBitLength());
}

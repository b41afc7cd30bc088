// Golden tables of the time of day, weather and world state messages.
#include "messages/WorldStateMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testkit::Field;

TEST(WorldStateMessages, TimeOfDay)
{
    // After the one-byte opcode come two little-endian floats: 36000 is 0x470CA000 and goes out as
    // 00 A0 0C 47, and 1.0 is 0x3F800000. That makes 8 + 2 * 32 = 72 bits.
    testkit::ExpectGoldenTable<TimeOfDayMessage>({
        {"ten in the morning",
         [] { return std::make_unique<TimeOfDayMessage>(36000.0f, 1.0f); },
         "46 00 A0 0C 47 00 00 80 3F",
         72,
         [](const TimeOfDayMessage& m) {
             // Exact comparison is right here: a float crosses the wire with its bits unchanged,
             // so no tolerance is needed.
             EXPECT_EQ(m.GetTime(), 36000.0f);
             EXPECT_EQ(m.GetSpeed(), 1.0f);
         },
         {Field("Time: 36000.00"), Field("Speed: 1.00")}},
    });
}

TEST(WorldStateMessages, Weather)
{
    // An empty message still carries both 32-bit counts, hence 8 + 2 * 32 = 72 bits. A cloud adds
    // an 8-bit id and four floats, 136 bits; a storm adds two floats and two 8-bit numbers, 80
    // bits. The second row is therefore 368 bits long.
    testkit::ExpectGoldenTable<WeatherMessage>({
        {"clear sky",
         [] { return std::make_unique<WeatherMessage>(); },
         "96 00 00 00 00 00 00 00 00",
         72,
         [](const WeatherMessage& m) {
             EXPECT_TRUE(m.GetClouds().empty());
             EXPECT_TRUE(m.GetStorms().empty());
         },
         {"Number of Clouds : 0", "Number of Storms : 0"}},
        {"one cloud, two storms",
         [] {
             auto m = std::make_unique<WeatherMessage>();
             m->AddCloud({3, 0.25f, 0.5f, -1.0f, 2.0f});
             m->AddStorm({0.125f, 0.75f, 200, 40});
             m->AddStorm({1.0f, 2.0f, 1, 2});
             return m;
         },
         "",
         72 + 136 + 2 * 80,
         [](const WeatherMessage& m) {
             // The sizes are asserted, not just expected, because the lines below index into the
             // lists and would read past the end of a shorter one.
             ASSERT_EQ(m.GetClouds().size(), 1u);
             EXPECT_EQ(m.GetClouds()[0].id, 3);
             EXPECT_EQ(m.GetClouds()[0].velocityX, -1.0f);
             ASSERT_EQ(m.GetStorms().size(), 2u);
             EXPECT_EQ(m.GetStorms()[0].intensity, 200);
             EXPECT_EQ(m.GetStorms()[1].radius, 2);
         },
         {"Cloud ID: 3", "\tCloud Location: 0.250000 0.500000", "\tCloud Velocity: -1.000000 2.000000",
          "Storm:", "\tStorm Location: 0.125000 0.750000", "\tStorm Intensity: 200", "\tStorm Radius: 40"}},
    });

    // The storm count is shown once, before the first storm.
    WeatherMessage two;
    two.AddStorm({});
    two.AddStorm({});
    const std::vector<std::string> lines = testkit::DumpLines(two);
    const auto count = std::find(lines.begin(), lines.end(), "Number of Storms : 2");
    // Stops the test when the line is missing, since count + 1 below would then step past the end
    // iterator.
    ASSERT_NE(count, lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Number of Storms : 2"), 1);
    EXPECT_EQ(*(count + 1), "Storm:");

    // Counts far past the bytes reserve nothing and end with an underflow after the records read.
    MessageBitStream lying;
    lying.WriteU8(PPT_WEATHER);
    lying.WriteU32(0xFFFFFFFF);
    lying.WriteU8(1);
    for (int i = 0; i < 4; ++i)
        lying.WriteFloat(1.0f);
    WeatherMessage received;
    // The one cloud written is complete, 1 + 4 * 4 = 17 bytes, and is stored; reading the second
    // runs out of data and throws. The list must grow record by record and not be sized from the
    // count, and the records read before the throw stay in the message.
    EXPECT_THROW(received.UnpackFrom(lying.GetData(), lying.GetByteLength()), BitStream::EBufferUnderflow);
    EXPECT_EQ(received.GetClouds().size(), 1u);
}

TEST(WorldStateMessages, BuildingContinentAndEmpire)
{
    // The hack empire and the generator state both go out as the two bits 11 but read back as -1
    // and 3, so what 11 means depends on the field. The length is 8 + 16 + 16 bits plus 4 + 2 + 2
    // + 2 + 1, 51 in all, and zeros fill up the last byte.
    BuildingInfo hacked;
    hacked.zoneId = 6;
    hacked.mapGuid = 0x0102;
    hacked.resourceLevelIndicator = 15;
    hacked.hackEmpire = -1;
    hacked.ownership = 2;
    hacked.generatorState = 3;
    hacked.spawnTubesActive = false;
    testkit::ExpectGoldenTable<BuildingInfoUpdateMessage>({
        {"no hacker, generator 3",
         [&] { return std::make_unique<BuildingInfoUpdateMessage>(hacked); },
         // zone, map guid, then 1111 11 10 11 0.
         "A1 06 00 02 01 FE C0",
         51,
         [](const BuildingInfoUpdateMessage& m) {
             EXPECT_EQ(m.GetInfo().hackEmpire, -1);
             EXPECT_EQ(m.GetInfo().ownership, 2);
             EXPECT_EQ(m.GetInfo().generatorState, 3);
             EXPECT_FALSE(m.GetInfo().spawnTubesActive);
         },
         {Field("Zone ID: 6"), Field("Map Guid: 258"), Field("Resource Level Indicator: 15"),
          Field("Hack Empire: -1"), Field("Ownership: 2"), Field("Generator State: 3"),
          Field("Building SpawnTubes Active: 0")}},
    });

    // The owner is two bits after the 16-bit zone: 2 is 10, which gives the byte 80, and -1 is 11,
    // which gives C0. Reading it is not a plain sign extension, as that would turn 10 into -2.
    testkit::ExpectGoldenTable<ContinentalLockUpdateMessage>({
        {"locked by empire 2",
         [] { return std::make_unique<ContinentalLockUpdateMessage>(0x0102, 2); },
         "A8 02 01 80",
         26,
         [](const ContinentalLockUpdateMessage& m) { EXPECT_EQ(m.GetZoneOwner(), 2); },
         {Field("Zone ID: 258"), "     Zone Owner: 2"}},
        {"lock lifted",
         [] { return std::make_unique<ContinentalLockUpdateMessage>(7, -1); },
         "A8 07 00 C0",
         26,
         [](const ContinentalLockUpdateMessage& m) { EXPECT_EQ(m.GetZoneOwner(), -1); },
         {"     Zone Owner: -1"}},
    });

    // The layout is the same 8 + 16 + 2 bits, with empire 1 as 01 and so the byte 40. In the dump
    // the empire appears as a name, and -1 as None.
    testkit::ExpectGoldenTable<SetEmpireMessage>({
        {"no empire",
         [] { return std::make_unique<SetEmpireMessage>(5, -1); },
         "23 05 00 C0",
         26,
         [](const SetEmpireMessage& m) { EXPECT_EQ(m.GetEmpire(), -1); },
         {Field("Guid: 5"), Field("Empire: None")}},
        {"NC",
         [] { return std::make_unique<SetEmpireMessage>(5, 1); },
         "23 05 00 40",
         26,
         {},
         {Field("Empire: NC")}},
    });
}

TEST(WorldStateMessages, EmpireIncentives)
{
    // The opcode and nine floats make 8 + 9 * 32 = 296 bits.
    testkit::ExpectGoldenTable<EmpireIncentivesMessage>({
        {"nine values in empire order",
         [] {
             return std::make_unique<EmpireIncentivesMessage>(
                 EmpireIncentivesMessage::PerEmpire{1.5f, 0, 2},
                 EmpireIncentivesMessage::PerEmpire{0, 0.25f, 0},
                 EmpireIncentivesMessage::PerEmpire{33.3f, 33.3f, 33.4f});
         },
         "",
         296,
         [](const EmpireIncentivesMessage& m) {
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(m.GetExperienceIncentive(), (EmpireIncentivesMessage::PerEmpire{1.5f, 0, 2}));
             EXPECT_EQ(m.GetHitPointsIncentive()[1], 0.25f);
             EXPECT_EQ(m.GetPopulationPercent()[2], 33.4f);
         },
         {Field("Experience Incentive for empire 0: 1.50"), Field("Hit Points Incentive for empire 1: 0.25"),
          Field("Population Percent for empire 2: 33.40")}},
    });
    // Empire 0's three values come first on the wire.
    EmpireIncentivesMessage sent({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    sent.Pack();
    MessageBitStream reader;
    reader.SetData(sent.GetBytes(), static_cast<uint32_t>(sent.GetByteLength()));
    // The position counts bits, so 8 steps over the opcode.
    reader.SetReadPosition(8);
    // The constructor takes one array for each kind of value, but the wire groups the values by
    // empire. The first three floats are thus the first element of each array, 1, 4, 7, where
    // writing array by array would give 1, 2, 3.
    EXPECT_EQ(reader.ReadFloatVector("v"), (MessageVector{1, 4, 7}));
}

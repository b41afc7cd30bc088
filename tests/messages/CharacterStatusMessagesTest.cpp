// Golden tables of the character list, damage, oxygen and statistics messages, and the statistic names the
// statistics dump takes from the installed source.
#include "messages/CharacterStatusMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"
#include "messages/StatisticNames.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

// The three ids are 32 bits each, followed by the 16-bit guid and a one-bit flag: 8 + 96 + 16 + 1
// = 121 bits, which the dump rounds up to 16 bytes.
TEST(CharacterStatusMessages, CharacterListEntries)
{
    testkit::ExpectGoldenTable<CharacterInfoMessage>({
        {"entry",
         [] {
             // The avatar is destroyed when the lambda returns, so the message has to keep the
             // guid itself. Without an avatar, as in the second row, the guid is 0.
             const testkit::FakeMessageObject avatar(4);
             return std::make_unique<CharacterInfoMessage>(1, 2, 3, &avatar, true);
         },
         "14 01 00 00 00 02 00 00 00 03 00 00 00 04 00 80",
         121,
         [](const CharacterInfoMessage& m) {
             EXPECT_EQ(m.GetWorldId(), 1u);
             EXPECT_EQ(m.GetZoneId(), 2u);
             EXPECT_EQ(m.GetCharacterId(), 3u);
             EXPECT_EQ(m.GetGuid(), 4);
             EXPECT_TRUE(m.GetDeleted());
         },
         {"Message type:   20 (PPT_CHARACTERINFO)", "        length: 16", Field("WorldId: 1"),
          Field("ZoneId:  2"), Field("CharacterId: 3"), Field("Guid: 4"), Field("Deleted: true")}},
        {"no avatar object", [] { return std::make_unique<CharacterInfoMessage>(1, 2, 3, nullptr, false); },
         "", 121, [](const CharacterInfoMessage& m) { EXPECT_EQ(m.GetGuid(), 0); }},
    });
    testkit::ExpectGoldenTable<CharacterNoRecordMessage>({
        {"no record", [] { return std::make_unique<CharacterNoRecordMessage>(7); }, "13 07 00 00 00", 40,
         [](const CharacterNoRecordMessage& m) { EXPECT_EQ(m.GetValue(), 7u); }},
    });
}

TEST(CharacterStatusMessages, DamageAmountsTravelInEightBits)
{
    // 300 is 0x012C and only 2C is sent, so the receiver sees 44. An amount of 256 would arrive as
    // 0 in the same way, so a caller must limit large amounts before building the message.
    testkit::ExpectGoldenTable<DamageMessage>({
        {"amount 300 keeps its low byte",
         [] { return std::make_unique<DamageMessage>(0x0102, 300, 0x0304, true); }, "0B 02 01 2C 04 03 80",
         49,
         [](const DamageMessage& m) {
             EXPECT_EQ(m.GetTargetGuid(), 0x0102);
             EXPECT_EQ(m.GetAmount(), 44);
             EXPECT_EQ(m.GetSourceGuid(), 0x0304);
             EXPECT_TRUE(m.GetHideDirection());
         }},
    });
    // The amount takes 8 bits and the position 56, which makes 72 with the type byte. In the first
    // row y and z are 0 and there is still a direction, so a nonzero x is enough for one.
    testkit::ExpectGoldenTable<DamageWithPositionMessage>({
        {"from a place",
         [] {
             return std::make_unique<DamageWithPositionMessage>(12, MessageVector{4096, 0, 0});
         },
         "", 72,
         [](const DamageWithPositionMessage& m) {
             EXPECT_EQ(m.GetAmount(), 12);
             EXPECT_EQ(m.GetSourcePosition().x, 4096.0f);
             EXPECT_TRUE(m.HasDirection());
         }},
        {"x of 0 has no direction",
         [] { return std::make_unique<DamageWithPositionMessage>(12, MessageVector{}); }, "", 72,
         [](const DamageWithPositionMessage& m) { EXPECT_FALSE(m.HasDirection()); }},
    });
}

TEST(CharacterStatusMessages, OxygenInThousandthsModulo2048)
{
    const auto receiver = [] { return std::make_unique<OxygenStateMessage>(); };
    // An oxygen value takes 11 bits, its low 8 bits first. Without a vehicle the message is 8 + 16
    // + 11 + 1 + 1 = 37 bits, where the last bit says whether a vehicle part follows. That part
    // adds a guid, a value and a flag: 16 + 11 + 1 = 28, giving 65.
    testkit::ExpectGoldenTable<OxygenStateMessage>(
        {
            {"avatar only", [] { return std::make_unique<OxygenStateMessage>(0x0102, 0.5f, true); }, "", 37,
             [](const OxygenStateMessage& m) {
                 EXPECT_FLOAT_EQ(m.GetAvatarOxygen(), 0.5f);
                 EXPECT_TRUE(m.GetAvatarFlag());
                 EXPECT_FALSE(m.GetHasVehicle());
                 // The vehicle fields are not on the wire here, so a reader should ask
                 // GetHasVehicle before using them: the 1.0 is no reported value.
                 EXPECT_EQ(m.GetVehicleOxygen(), 1.0f) << "the vehicle fields keep their defaults";
             }},
            {"with a vehicle; 2.5 wraps to 0.452",
             [] {
                 auto m = std::make_unique<OxygenStateMessage>(0x0102, 1.0f, true);
                 m->SetVehicle(0x0304, 2.5f, false);
                 return m;
             },
             "78 02 01 E8 78 20 1E 21 00", 65,
             [](const OxygenStateMessage& m) {
                 EXPECT_FLOAT_EQ(m.GetAvatarOxygen(), 1.0f);
                 EXPECT_TRUE(m.GetHasVehicle());
                 EXPECT_EQ(m.GetVehicleGuid(), 0x0304);
                 EXPECT_FLOAT_EQ(m.GetVehicleOxygen(), 0.452f);
                 EXPECT_FALSE(m.GetVehicleFlag());
             }},
        },
        receiver);
    // 2.5 becomes 2500 thousandths, and 2500 - 2048 leaves 452. 2047 is the largest number the 11
    // bits hold, so anything above 2.047 wraps around and is not clamped.
    EXPECT_EQ(OxygenStateMessage::EncodeOxygen(2.5f), 452u);
    EXPECT_EQ(OxygenStateMessage::EncodeOxygen(2.047f), 2047u);
}

TEST(CharacterStatusMessages, StatisticsValueWidthFollowsTheAction)
{
    // Action, counter and statistic take 3, 2 and 6 bits, so the three values start at bit 19. An
    // increment adds 3 * 2 bits for a total of 25, while the other actions here add 3 * 32 for
    // 115. The unknown action 5 also uses the wide form, so a reader must know the action before
    // it can find the end of the message.
    testkit::ExpectGoldenTable<AvatarStatisticsMessage>({
        {"increment sends the low two bits",
         [] {
             return std::make_unique<AvatarStatisticsMessage>(1, 1, 3, std::array<int32_t, 3>{5, 2, 3});
         },
         "7F 28 6D 80",
         25,
         [](const AvatarStatisticsMessage& m) {
             EXPECT_EQ(m.GetAction(), 1);
             EXPECT_EQ(m.GetCounter(), 1);
             EXPECT_EQ(m.GetStatistic(), 3);
             // 5 is binary 101 and keeps 01, so it arrives as 1; 2 and 3 fit the two bits. For an
             // increment the receiver sees each value modulo 4.
             EXPECT_EQ(m.GetValues(), (std::array<int32_t, 3>{1, 2, 3}));
         },
         {"Message type: 127 (PPT_AVATARSTATISTICSMESSAGE)", "      length: 4",
          "      action: incrementing stat value", "   statistic: infiltration_suit",
          "      values: 1(tr) 2(nc) 3(vs)"}},
        {"set sends 32-bit values",
         [] {
             return std::make_unique<AvatarStatisticsMessage>(0, 1, 30, std::array<int32_t, 3>{5, 2, 70000});
         },
         "",
         115,
         [](const AvatarStatisticsMessage& m) {
             EXPECT_EQ(m.GetValues(), (std::array<int32_t, 3>{5, 2, 70000}));
         },
         {"      action: set stat value", "   statistic: capture_tower"}},
        {"unknown action and statistic",
         [] { return std::make_unique<AvatarStatisticsMessage>(5, 0, 40, std::array<int32_t, 3>{}); },
         "",
         115,
         nullptr,
         {"      action: unknown action", "   statistic: null"}},
    });

    // The dump asks the installed source, so the catalogue's own names replace the built-in table.
    struct FakeNames : StatisticNames {
        const char* GetName(int32_t index) const override { return index == 3 ? "cloaker" : "null"; }
    } fake;
    // The installed source is shared by the whole program and is held by pointer, so it must
    // outlive its installation. Here that is a local object.
    InstallStatisticNames(&fake);
    AvatarStatisticsMessage message(0, 0, 3, {});
    const std::vector<std::string> lines = testkit::DumpLines(message);
    // The reset comes before the checks and before the local source is destroyed; without it later
    // dumps would use a dead object. The lines were already collected, so they still show the fake
    // name.
    InstallStatisticNames(nullptr);
    EXPECT_THAT(lines, ::testing::Contains("   statistic: cloaker"));
    EXPECT_STREQ(CurrentStatisticNames().GetName(-1), "null");
    // After the null install the built-in table answers again: index 0 has its own name, and -1
    // gives the text "null" and not a null pointer, so the result can be printed directly.
    EXPECT_STREQ(CurrentStatisticNames().GetName(0), "empire_issue");
}

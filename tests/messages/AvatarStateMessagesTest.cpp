// Golden tables of the avatar state messages and the training-zone helper tables.
#include "messages/AvatarStateMessages.h"
#include "FakeMessageObject.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;

// These three messages end in fields narrower than a byte, so their bit lengths are not multiples
// of 8 and the last byte is padded.
TEST(AvatarStateMessages, ArmorDeadStateAndStasis)
{
    // Armour and loadout take 3 bits each after the guid. 5 and 2 are 101 010, which padded with
    // two zero bits give A8, and 8 + 16 + 6 = 30. In the second row 7 is the largest loadout the
    // field can hold, and 4 lies below the named armour 5, so the names have a gap there too.
    testkit::ExpectGoldenTable<ArmorChangedMessage>({
        {"armour 5 is def",
         [] { return std::make_unique<ArmorChangedMessage>(0x0102, 5, 2); },
         "3C 02 01 A8",
         30,
         [](const ArmorChangedMessage& m) {
             EXPECT_EQ(m.GetArmor(), 5);
             EXPECT_EQ(m.GetWeaponLoadout(), 2);
         },
         {"Message type:   60 (PPT_ARMORCHANGED)", Field("Guid: 258"), Field("Armor: def"),
          Field("Armor WeaponLoadout: veh")}},
        {"armour 4 and loadout 7 have no name",
         [] { return std::make_unique<ArmorChangedMessage>(1, 4, 7); },
         "",
         30,
         nullptr,
         {Field("Armor: Unknown (4)"), Field("Armor WeaponLoadout: Unknown (7)")}},
    });

    // The map value of -1 must come back as -1 and not as a large positive number. 163 bits are 20
    // bytes and 3 bits, which is why the dumped length is 21.
    testkit::ExpectGoldenTable<AvatarDeadStateMessage>({
        {"dead",
         [] {
             return std::make_unique<AvatarDeadStateMessage>(1, 5000, 3000, MessageVector{100, 200, 50}, -1);
         },
         "",
         163,
         [](const AvatarDeadStateMessage& m) {
             EXPECT_EQ(m.GetState(), AvatarDeadStateMessage::kDead);
             EXPECT_EQ(m.GetTimerTotal(), 5000u);
             EXPECT_EQ(m.GetTimerRemaining(), 3000u);
             EXPECT_EQ(m.GetPosition(), (MessageVector{100, 200, 50}));
             EXPECT_EQ(m.GetMapValue(), -1);
         },
         {"        length: 21"}},
    });

    // The flag is the single bit after the guid, so true leaves 80 in the last byte and the length
    // is 25 bits.
    testkit::ExpectGoldenTable<PlayerStasisMessage>({
        {"stasis",
         [] { return std::make_unique<PlayerStasisMessage>(0x0102, true); },
         "8A 02 01 80",
         25,
         [](const PlayerStasisMessage& m) { EXPECT_TRUE(m.GetInStasis()); },
         {"Message type:   138 (PPT_PLAYER_STASIS)", Field("Guid: 258"), "   In Stasis: true"}},
    });
    PlayerStasisMessage stasis(1, false);
    std::string text;
    stasis.Dump(text);
    // The dump ends right after the value. Code that appends more text to the same string has to
    // add its own line break first.
    EXPECT_TRUE(text.ends_with("\n   In Stasis: false")) << "the last line has no line end";
}

TEST(AvatarStateMessages, VehicleTimer)
{
    // The avatar lives only inside this lambda, so the message may depend on nothing but the guid
    // it read during construction.
    const auto timer = [](const std::string& name) {
        const testkit::FakeMessageObject avatar(0x0102);
        return std::make_unique<AvatarVehicleTimerMessage>(&avatar, InternedName(name.c_str()), 90);
    };
    // Prefix 88 stands for 8 characters, one byte each, and the time follows as 32 bits with the
    // low byte first: 90 is 5A 00 00 00. In the long row the bit count includes all 300
    // characters, while the reader keeps 255. It still has to step over the other 45, or Time
    // would be read from the middle of the name.
    testkit::ExpectGoldenTable<AvatarVehicleTimerMessage>({
        {"timer",
         [&] { return timer("mosquito"); },
         "56 02 01 88 6D 6F 73 71 75 69 74 6F 5A 00 00 00",
         128,
         [](const AvatarVehicleTimerMessage& m) {
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetVehicle(), InternedName("mosquito"));
             EXPECT_EQ(m.GetTime(), 90u);
         },
         {"Message type: 86 (PPT_AVATARVEHICLETIMER)", "      length: 16", " Object Guid: 258",
          "     Vehicle: mosquito", "        Time: 90"}},
        {"300 characters keep 255 and Time follows all of them", [&] { return timer(std::string(300, 'v')); },
         "", 24 + 16 + 300 * 8 + 32,
         [](const AvatarVehicleTimerMessage& m) {
             EXPECT_EQ(std::string(m.GetVehicle().Text()), std::string(255, 'v'));
             EXPECT_EQ(m.GetTime(), 90u);
         }},
    });
    const std::unique_ptr<AvatarVehicleTimerMessage> long130 = timer(std::string(130, 'v'));
    long130->Pack();
    // Offset 3 skips the type byte and the guid. 130 no longer fits the 7 bits of the one-byte
    // prefix, so it goes as 00 82. The message is packed first because the test reads its bytes
    // directly.
    EXPECT_EQ(testkit::ToHex(long130->GetBytes() + 3, 2), "00 82");
    EXPECT_STREQ(AvatarVehicleTimerMessage().GetVehicle().Text(), "null");
}

TEST(AvatarStateMessages, TrainingZoneAndTerrainReport)
{
    // The zone type travels first, as 32 bits, and the guid second, which is the reverse of the
    // constructor's order. The binary line of the dump ends in a space after the last byte.
    testkit::ExpectGoldenTable<TrainingZoneMessage>({
        {"driving range",
         [] { return std::make_unique<TrainingZoneMessage>(0x0102, 2); },
         "75 02 00 00 00 02 01",
         56,
         [](const TrainingZoneMessage& m) {
             EXPECT_EQ(m.GetZoneType(), TrainingZoneMessage::kDrivingRange);
             EXPECT_EQ(m.GetGuid(), 0x0102);
         },
         {"        binary: 75 02 00 00 00 02 01 ", Field("ZoneType: tzdr")}},
        {"expelled",
         [] { return std::make_unique<TrainingZoneMessage>(1, 4); },
         "",
         56,
         nullptr,
         {Field("ZoneType: Unknown (4)")}},
    });

    // This message is filled through Set after default construction. The two guids and a one-bit
    // flag give 8 + 32 + 1 = 41 bits.
    const auto report = [] {
        auto m = std::make_unique<VehicleOnInvalidTerrainMessage>();
        m->Set(0x0102, 0x0304, false);
        return m;
    };
    testkit::ExpectGoldenTable<VehicleOnInvalidTerrainMessage>({
        {"left the ground", report, "9B 02 01 04 03 00", 41,
         [](const VehicleOnInvalidTerrainMessage& m) {
             EXPECT_EQ(m.GetAvatarGuid(), 0x0102);
             EXPECT_EQ(m.GetVehicleGuid(), 0x0304);
             EXPECT_FALSE(m.GetOnInvalidTerrain());
         }},
    });
}

TEST(AvatarStateMessages, TrainingZoneHelpers)
{
    struct Row {
        int32_t zone;
        const char* code;
        const char* display;
        const char* map;
    };
    // Zones 0 to 3 have names, and numbers on either side of that range get the same Unknown text
    // from all three helpers. Zone 0 has a map of its own, map67, which the check further down
    // does not count as a training map.
    const Row rows[] = {
        {0, "normal", "Not A Training Zone", "map67"},
        {1, "tzsh", "@VRShooting", "map14"},
        {2, "tzdr", "@VRDriving", "map15"},
        {3, "tzco", "@VRCombat", "map16"},
        {4, "Unknown (4)", "Unknown (4)", "Unknown (4)"},
        {-1, "Unknown (-1)", "Unknown (-1)", "Unknown (-1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        // EXPECT_EQ compares plain char pointers by address. If these helpers ever return const
        // char*, the checks need EXPECT_STREQ instead.
        EXPECT_EQ(TrainingZoneCode(row.zone), row.code);
        EXPECT_EQ(TrainingZoneDisplayName(row.zone), row.display);
        EXPECT_EQ(TrainingZoneMapName(row.zone), row.map);
    }

    // The check is looser than a lookup in the table above: map1 belongs to none of the zones and
    // still passes, while map17 does not.
    const std::pair<const char*, bool> maps[] = {{"map14", true},  {"map16", true},  {"map1", true},
                                                 {"map67", false}, {"map17", false}, {"", false}};
    for (const auto& [name, training] : maps)
        EXPECT_EQ(IsTrainingMapName(name), training) << name;

    // The high word is the upper 16 bits moved down without a sign: 0x00050007 gives 5, and
    // 0xFFFF0000 gives 0xFFFF and not -1. The test for its presence turns true at 0x00010000, one
    // above the largest value that fits the low word.
    EXPECT_EQ(ZoneIdHighWord(0x00050007u), 5u);
    EXPECT_EQ(ZoneIdHighWord(0xFFFF0000u), 0xFFFFu);
    EXPECT_TRUE(ZoneIdHasHighWord(0x00010000u));
    EXPECT_FALSE(ZoneIdHasHighWord(0x0000FFFFu));
}

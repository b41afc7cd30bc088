// Golden tables of the character and zoning messages, the map-name check, and the receiver caps of the
// map order.
#include "messages/CharacterMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;
using testkit::GoldenRow;

// The name is a prefix and 16-bit units without padding, followed by a byte each for head and
// voice and by gender and empire in 2 bits each.
TEST(CharacterMessages, CharacterCreateRequest)
{
    // Gender 1 and empire 2 are 01 10, so the last byte is 60. An empire of -1 keeps its low two
    // bits, 11, which with gender 0 gives 30, and the reader maps 3 back to -1. A name of 200
    // units needs the two-byte prefix 00 C8, high byte first.
    testkit::ExpectGoldenTable<CharacterCreateRequestMessage>({
        {"male of empire 2",
         [] { return std::make_unique<CharacterCreateRequestMessage>(u"Bob", 3, 4, 1, 2); },
         "2D 83 42 00 6F 00 62 00 03 04 60", 84,
         [](const CharacterCreateRequestMessage& m) {
             EXPECT_EQ(m.GetName(), u"Bob");
             EXPECT_EQ(m.GetHead(), 3);
             EXPECT_EQ(m.GetVoice(), 4);
             EXPECT_EQ(m.GetGender(), 1);
             EXPECT_EQ(m.GetEmpire(), 2);
         }},
        {"no empire travels as 3",
         [] { return std::make_unique<CharacterCreateRequestMessage>(u"Bob", 3, 4, 0, -1); },
         "2D 83 42 00 6F 00 62 00 03 04 30", 84,
         [](const CharacterCreateRequestMessage& m) { EXPECT_EQ(m.GetEmpire(), -1); }},
        {"a 200-unit name has a two-byte prefix",
         [] {
             return std::make_unique<CharacterCreateRequestMessage>(std::u16string(200, u'z'), 0, 0, 0, 0);
         },
         "", 8 + 16 + 200 * 16 + 20,
         [](const CharacterCreateRequestMessage& m) {
             EXPECT_EQ(testkit::ToHex(m.GetBytes(), 3), "2D 00 C8");
             EXPECT_EQ(m.GetName().size(), 200u);
         }},
    });
}

TEST(CharacterMessages, CharacterRequestDumpsItsAction)
{
    // Id and action are 32 bits each, low byte first. 4000000000 lies above the signed 32-bit
    // range, so the dump has to print the id as unsigned.
    testkit::ExpectGoldenTable<CharacterRequestMessage>({
        {"enter game",
         [] { return std::make_unique<CharacterRequestMessage>(7, 0); },
         "2E 07 00 00 00 00 00 00 00",
         72,
         [](const CharacterRequestMessage& m) {
             EXPECT_EQ(m.GetCharacterId(), 7u);
             EXPECT_EQ(m.GetAction(), CharacterRequestMessage::kEnterGame);
         },
         {Field("CharacterId: 7"), Field("Action:      Enter Game")}},
        {"instant action",
         [] { return std::make_unique<CharacterRequestMessage>(4000000000u, 3); },
         "",
         72,
         nullptr,
         {Field("CharacterId: 4000000000"), Field("Action:      Instant Action")}},
    });

    CharacterRequestMessage unknownAction(9, 7);
    // An action without a name drops its whole line from the dump, with no number in its place.
    // Code that reads the dump cannot count on an Action line.
    EXPECT_EQ(testkit::DumpLines(unknownAction),
              (std::vector<std::string>{"Message type:   46 (PPT_CHARACTERREQUEST)", "        length: 9",
                                        Field("CharacterId: 9")}));
}

TEST(CharacterMessages, LoadMapAndBeginZoning)
{
    testkit::ExpectGoldenTable<LoadMapMessage>({
        {"map order",
         [] {
             // The false flag takes one bit, so the two 32-bit fields after it are shifted by one
             // bit. That is why the option 1 shows as 00 80 and the checksum's low byte BE as 5F,
             // and why the total is 225 bits. The first 20 bytes are still aligned and can be read
             // directly.
             return std::make_unique<LoadMapMessage>("map07", "Zone_1", 12, 0x12345678, false, 1, 0xCAFEBABE);
         },
         "2F 85 6D 61 70 30 37 86 5A 6F 6E 65 5F 31 0C 00 78 56 34 12 00 80 00 00 5F 5D 7F 65 00", 225,
         [](const LoadMapMessage& m) {
             EXPECT_EQ(m.GetMapName(), "map07");
             EXPECT_EQ(m.GetZoneName(), "Zone_1");
             EXPECT_EQ(m.GetNumber1(), 12);
             // GetRequestNumber2 returns only the low 16 bits of the 32-bit number, so 0x12345678
             // becomes 0x5678.
             EXPECT_EQ(m.GetRequestNumber2(), 0x5678);
             EXPECT_FALSE(m.GetFlag());
             EXPECT_TRUE(m.GetRequestFlag()); // set by Option as well as by Flag
             EXPECT_TRUE(m.IsOptionSet());
             EXPECT_EQ(m.GetChecksum(), 0xCAFEBABEu);
             EXPECT_TRUE(m.HasSafeNames());
         }},
    });
    testkit::ExpectGoldenTable<BeginZoningMessage>({
        {"type byte alone", [] { return std::make_unique<BeginZoningMessage>(); }, "41", 8},
    });
}

TEST(CharacterMessages, LongMapNameKeeps127AndLaterFieldsStayInStep)
{
    // The stream is written by hand to put names on the wire that are longer than the reader
    // keeps: 150 characters against 127 for the map and 40 against 32 for the zone. The calls
    // repeat the field order of the message.
    MessageBitStream bytes;
    bytes.WriteU8(PPT_LOADMAP);
    bytes.WriteString(std::string(150, 'm'));
    bytes.WriteString(std::string(40, 'z'));
    bytes.WriteU16(0xBEEF);
    bytes.WriteU32(7);
    bytes.WriteFlag(true);
    bytes.WriteU32(0);
    bytes.WriteU32(99);
    LoadMapMessage order;
    ASSERT_TRUE(order.UnpackFrom(bytes.GetData(), bytes.GetByteLength()));
    EXPECT_EQ(order.GetMapName(), std::string(127, 'm'));
    EXPECT_EQ(order.GetZoneName(), std::string(32, 'z'));
    // The fields after the names come out right only if the reader steps over the 23 and 8
    // characters it dropped. Otherwise this number would be made of leftover z characters.
    EXPECT_EQ(order.GetNumber1(), 0xBEEF);
    EXPECT_EQ(order.GetNumber2(), 7u);
    // Here the flag alone sets the request flag, as the option is 0. The golden row above covers
    // the opposite case.
    EXPECT_TRUE(order.GetRequestFlag());
    EXPECT_FALSE(order.IsOptionSet());
    EXPECT_EQ(order.GetChecksum(), 99u);

    LoadMapMessage cut("m", "z", 1, 2, true, 3, 4);
    testkit::ExpectUnderflowWhenCut(cut);
}

TEST(CharacterMessages, MapNamesFromTheServerMustBeSafe)
{
    // The name is a std::string so that it can hold a zero byte: the explicit length 4 keeps the p
    // behind it, where a plain literal would end at "ma". The accepted names use letters, digits
    // and underscores, and a dot, space, slash, line break or byte above 7F is enough to refuse
    // one.
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"map07", true},
        {"Zone_1", true},
        {std::string(127, 'a'), true},
        {std::string(128, 'a'), false},
        {"", false},
        {"../etc", false},
        {"a/b", false},
        {"map\nbatch x", false},
        {"map 1", false},
        {"map.mpo", false},
        {std::string("ma\0p", 4), false},
        {"k\xE9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeMapName(c.name), c.safe);
    }
    // The second argument replaces the default limit of 127 characters, so the same rule serves
    // the shorter zone field.
    EXPECT_FALSE(IsSafeMapName(std::string(33, 'z'), LoadMapMessage::kMaxZoneName));
    EXPECT_FALSE(LoadMapMessage("../x", "zone", 0, 0, false, 0, 0).HasSafeNames());
    // The zone is only shown and looked up: texts that name no zone pass, paths and control characters not.
    const struct {
        std::string zone;
        bool loadable;
    } zones[] = {{"No Zone Specified", true},
                 {"", true},
                 {"home2", true},
                 {std::string(64, 'z'), true},
                 {std::string(65, 'z'), false},
                 {"a/b", false},
                 {"a\\b", false},
                 {"..", false},
                 {"zo\nne", false},
                 {std::string("z\0", 2), false}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        EXPECT_EQ(IsLoadableZoneName(z.zone), z.loadable);
        // IsLoadableZoneName accepts up to 64 characters, but the zone field of the message is
        // shorter. Longer rows therefore test the function alone. The map name in the message is a
        // valid one, so the result depends on the zone only.
        if (z.zone.size() <= LoadMapMessage::kMaxZoneName) {
            EXPECT_EQ(LoadMapMessage("map14", z.zone, 0, 0, false, 0, 0).HasSafeNames(), z.loadable);
        }
    }
}

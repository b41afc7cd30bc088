// Golden tables of the spawn, bind and deploy messages.
#include "messages/SpawnMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

TEST(SpawnMessages, RequestsOfTheDeadPlayer)
{
    // The option follows the 16-bit guid directly, so 06 stands in the fourth of the nine bytes.
    testkit::ExpectGoldenTable<SpawnRequestMessage>({
        {"option 6", [] { return std::make_unique<SpawnRequestMessage>(0, 6); }, "48 00 00 06 00 00 00 00 00",
         72,
         [](const SpawnRequestMessage& m) {
             EXPECT_EQ(m.GetSpawnOption(), 6);
             EXPECT_EQ(m.GetSpawnGuid(), 0);
         }},
    });
    // Guids travel low byte first: 0x0102 is written as 02 01, and 8 + 16 bits make the 24.
    testkit::ExpectGoldenTable<ReleaseAvatarRequestMessage>({
        {"avatar 0x0102",
         [] { return std::make_unique<ReleaseAvatarRequestMessage>(0x0102); },
         "AC 02 01",
         24,
         [](const ReleaseAvatarRequestMessage& m) { EXPECT_EQ(m.GetAvatarGuid(), 0x0102); },
         {"Message type:   172 (PPT_RELEASEAVATARREQUEST)"}},
    });
    // The flag is a single bit after two guids, 8 + 16 + 16 + 1 = 41. Bits fill a byte from its
    // high end, so a set flag shows as 0x80 in the sixth byte and the seven bits below it are
    // padding.
    testkit::ExpectGoldenTable<MedicalTerminalUseMessage>({
        {"not active", [] { return std::make_unique<MedicalTerminalUseMessage>(0x0102, 0x0304); },
         "93 02 01 04 03 00", 41, [](const MedicalTerminalUseMessage& m) { EXPECT_FALSE(m.GetActive()); }},
        {"active", [] { return std::make_unique<MedicalTerminalUseMessage>(1, 2, true); },
         "93 01 00 02 00 80", 41, [](const MedicalTerminalUseMessage& m) { EXPECT_TRUE(m.GetActive()); }},
    });
}

TEST(SpawnMessages, DeployRequestMasksStateAndArgument)
{
    // State takes three bits and the argument the five after it, so the two share the last byte.
    // State 4 with argument 0 is 100 00000, or 0x80. In the second row 9 keeps 001 and 40 keeps
    // 01000, which makes 0x28. The constructor takes the argument before the state, the reverse of
    // their order on the wire.
    testkit::ExpectGoldenTable<DeployRequestMessage>({
        {"constructor defaults: state 4, argument 0",
         [] { return std::make_unique<DeployRequestMessage>(0x0102, 0x0304); }, "49 02 01 04 03 80", 48,
         [](const DeployRequestMessage& m) {
             EXPECT_EQ(m.GetState(), 4);
             EXPECT_EQ(m.GetArgument(), 0);
         }},
        {"state 9 and argument 40 travel as 1 and 8",
         [] { return std::make_unique<DeployRequestMessage>(1, 2, 40, 9); }, "49 01 00 02 00 28", 48,
         [](const DeployRequestMessage& m) {
             EXPECT_EQ(m.GetState(), 1);
             EXPECT_EQ(m.GetArgument(), 8);
         }},
    });
}

TEST(SpawnMessages, DropPodLaunch)
{
    // With an empty zone name the length is 8 + 16 + 8 + 32 + 32 + 2 = 98 bits. The name then
    // costs just its length prefix, 0x80, and the variant is the last two bits, where -1 is 11 and
    // gives 0xC0. The long name adds 32 * 8 and not 40 * 8, so it is cut when the message is
    // written.
    testkit::ExpectGoldenTable<DropPodLaunchMessage>({
        {"variant -1 travels as 11 and reads back as -1",
         [] { return std::make_unique<DropPodLaunchMessage>(0x0102, "", 0xDEADBEEF, 0x40490FDB); },
         "52 02 01 80 EF BE AD DE DB 0F 49 40 C0", 98,
         [](const DropPodLaunchMessage& m) {
             EXPECT_EQ(m.GetVariant(), -1);
             EXPECT_EQ(m.GetTargetX(), 0xDEADBEEFu);
             EXPECT_EQ(m.GetTargetY(), 0x40490FDBu) << "the 32 bits pass unchanged";
         }},
        {"zone name cut to 32",
         [] { return std::make_unique<DropPodLaunchMessage>(1, std::string(40, 'z'), 1, 2); }, "",
         98 + 32 * 8,
         [](const DropPodLaunchMessage& m) { EXPECT_EQ(m.GetZoneName(), std::string(32, 'z')); }},
    });
}

TEST(SpawnMessages, BindPlayerKeeps32CharactersAndReadsOnInStep)
{
    BindPlayerInfo info;
    info.action = 3;
    info.locationName = "Tower";
    info.bound = true;
    info.bindType = 1;
    info.dataA = 0x11223344;
    info.dataB = 7;
    info.position = {4096, 2048, 512};
    // The sum is type, action, name prefix, five characters, two flags with the 2-bit bind type,
    // two 32-bit words and the position. The lambda holds info by reference, so info must stay
    // alive until the table has run.
    testkit::ExpectGoldenTable<BindPlayerMessage>({
        {"every field", [&] { return std::make_unique<BindPlayerMessage>(info); }, "",
         8 + 8 + 8 + 40 + 4 + 64 + 56,
         [](const BindPlayerMessage& m) {
             EXPECT_EQ(m.GetInfo().action, 3);
             EXPECT_EQ(m.GetInfo().locationName, "Tower");
             EXPECT_TRUE(m.GetInfo().bound);
             EXPECT_FALSE(m.GetInfo().notify);
             EXPECT_EQ(m.GetInfo().bindType, 1);
             EXPECT_EQ(m.GetInfo().dataA, 0x11223344u);
             // Positions are compared for equality, so the coordinates have to be ones that the
             // 56-bit form carries exactly.
             EXPECT_EQ(m.GetInfo().position, (MessageVector{4096, 2048, 512}));
         }},
    });

    // A peer that sends a 40-character name: the reader keeps 32 and finds the next fields after all 40.
    MessageBitStream stream;
    stream.WriteU8(PPT_BINDPLAYER);
    stream.WriteU8(5);
    stream.WriteString(std::string(40, 'n'));
    stream.WriteFlag(false);
    stream.WriteFlag(true);
    stream.WriteSigned(2, 2);
    stream.WriteU32(123);
    stream.WriteU32(456);
    stream.WritePosition({100, 200, 300});
    BindPlayerMessage received;
    // If the reader moved on by just the 32 characters it keeps, the flags and numbers after the
    // name would come from the eight left-over n bytes. The checks below would then fail.
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    EXPECT_EQ(received.GetInfo().locationName, std::string(32, 'n'));
    EXPECT_TRUE(received.GetInfo().notify);
    EXPECT_EQ(received.GetInfo().bindType, 2);
    EXPECT_EQ(received.GetInfo().dataB, 456u);
    EXPECT_EQ(received.GetInfo().position, (MessageVector{100, 200, 300}));
}

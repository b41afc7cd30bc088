// Golden tables of the damage report and effect messages.
#include "messages/DamageReportMessages.h"
#include "GoldenTable.h"
#include "testkit/net/DamageFeedbackParties.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::PartyByClass;
using testkit::PartyByGuid;
using testkit::PartyByName;

// The guid goes low byte first, and the damage of 40 takes four bytes, 28 00 00 00, after it. With
// the type that is 8 + 16 + 32 = 56 bits.
TEST(DamageReportMessages, AggravatedDamage)
{
    testkit::ExpectGoldenTable<AggravatedDamageMessage>({
        {"burning", [] { return std::make_unique<AggravatedDamageMessage>(0x0102, 40); },
         "6B 02 01 28 00 00 00", 56,
         [](const AggravatedDamageMessage& m) {
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetDamage(), 40);
         }},
    });
}

TEST(DamageReportMessages, DamageFeedbackCarriesOneFormPerParty)
{
    // This party claims two forms at once. The guid has to win, so the name must neither be sent
    // nor show up on the receiving side.
    DamageFeedbackParty both = PartyByGuid(9);
    both.isName = true;
    both.name = u"ignored";
    testkit::ExpectGoldenTable<DamageFeedbackMessage>({
        {"source by class (10 bits, no alignment), target by guid",
         [] {
             // The sum for this row is 3 bits of kind, 2 flags and a 10-bit class for the source,
             // 2 flags and a 16-bit guid for the target, then 2 bits of resource, 32 of amount, 2
             // of action and the 8 of the type. The class 1023 is the largest that ten bits hold.
             return std::make_unique<DamageFeedbackMessage>(4, PartyByClass(1023), PartyByGuid(0x0102), 1, 75,
                                                            0);
         },
         "", 3 + 2 + 10 + 2 + 16 + 2 + 32 + 2 + 8,
         [](const DamageFeedbackMessage& m) {
             EXPECT_EQ(m.GetKind(), 4);
             EXPECT_EQ(m.GetSource().classCode, 1023);
             EXPECT_FALSE(m.GetSource().isGuid);
             EXPECT_EQ(m.GetTarget().guid, 0x0102);
             EXPECT_EQ(m.GetResource(), 1);
             EXPECT_EQ(m.GetAmount(), 75);
         }},
        {"source by name aligns before its characters",
         [] {
             // The alignment applies to the characters, not to the prefix in front of them.
             // Without the three padding bits the message would have 117 bits instead of 120, and
             // every field after the name would be read from the wrong place.
             return std::make_unique<DamageFeedbackMessage>(1, PartyByName(u"Ann"), PartyByClass(5), 0, 10,
                                                            1);
         },
         // 8 + 3 + 2, prefix to 21, aligned to 24, 48 bits of name, then 2 + 10 + 2 + 32 + 2.
         "", 24 + 48 + 48,
         [](const DamageFeedbackMessage& m) {
             EXPECT_EQ(m.GetSource().name, u"Ann");
             EXPECT_EQ(m.GetTarget().classCode, 5);
             EXPECT_EQ(m.GetAction(), 1);
         }},
        {"both flags set: the guid only",
         [&] { return std::make_unique<DamageFeedbackMessage>(0, both, PartyByGuid(1), 3, 0, 3); }, "",
         8 + 3 + 2 + 16 + 2 + 16 + 2 + 32 + 2,
         [](const DamageFeedbackMessage& m) {
             EXPECT_EQ(m.GetSource().guid, 9);
             EXPECT_TRUE(m.GetSource().name.empty());
             EXPECT_EQ(m.GetResource(), 3);
         }},
    });
    // Kind 100, flags 00, class 1111111111, flags 10, the guid's bytes 02 01, resource 01, amount, action 00.
    DamageFeedbackMessage exact(4, PartyByClass(1023), PartyByGuid(0x0102), 1, 75, 0);
    exact.Pack();
    // Nothing is aligned here, so fields cross byte borders. The amount's low byte 0x4B is
    // 01001011: its first five bits end the byte A9 and the last three begin 60. The 77 bits fill
    // ten bytes, with three unused bits at the end.
    EXPECT_EQ(testkit::HexOf(exact), "7B 87 FF 01 00 A9 60 00 00 00");
}

TEST(DamageReportMessages, DestroyDisplay)
{
    DestroyDisplayParty killer{u"Kay", 77, 0, false};
    DestroyDisplayParty victim{u"Vic", 88, -1, true};
    // Each party's empire and flag take 3 bits together, and an empire of -1 must still come back
    // as -1. The 5 in the sum is padding: the victim's name prefix starts at bit 131 and ends at
    // 139, and the 16-bit characters begin at the next byte border, 144.
    testkit::ExpectGoldenTable<DestroyDisplayMessage>({
        {"killer with a class, victim without an empire",
         [&] { return std::make_unique<DestroyDisplayMessage>(killer, 0x0102, 0x0304, victim); }, "",
         8 + 8 + 48 + 32 + 3 + 32 + 5 + 8 + 48 + 32 + 3,
         [](const DestroyDisplayMessage& m) {
             EXPECT_EQ(m.GetKiller().name, u"Kay");
             EXPECT_EQ(m.GetKiller().characterId, 77);
             EXPECT_EQ(m.GetKiller().empire, 0);
             EXPECT_EQ(m.GetKillerClass(), 0x0102);
             EXPECT_EQ(m.GetWeaponClass(), 0x0304);
             EXPECT_EQ(m.GetVictim().name, u"Vic");
             EXPECT_EQ(m.GetVictim().empire, -1);
             EXPECT_TRUE(m.GetVictim().uncoloured);
         }},
    });
    // A default message belongs to no empire, which is -1 and not 0, since 0 is a real value as
    // the killer above shows. Its dump stops after the two header lines.
    DestroyDisplayMessage fresh;
    EXPECT_EQ(fresh.GetKiller().empire, -1);
    const std::vector<std::string> lines = testkit::DumpLines(fresh);
    EXPECT_EQ(lines, (std::vector<std::string>{"Message type:   129 (PPT_DESTROYDISPLAYMESSAGE)",
                                               "      length: 17"}));
}

TEST(DamageReportMessages, TargetingInfo)
{
    // One byte of count is followed by 24 bits per entry: a 16-bit guid and the health in one
    // byte. The 300 entries are therefore cut to the 255 the count can express, which gives 16 +
    // 255 * 24 bits.
    testkit::ExpectGoldenTable<TargetingInfoMessage>({
        {"no entries", [] { return std::make_unique<TargetingInfoMessage>(); }, "4E 00", 16,
         [](const TargetingInfoMessage& m) { EXPECT_TRUE(m.GetTargets().empty()); }},
        {"half and full health",
         [] {
             return std::make_unique<TargetingInfoMessage>(
                 std::vector<TargetingEntry>{{0x0102, 0.5f}, {0x0304, 1.0f}, {5, 0.0f}});
         },
         "4E 03 02 01 80 04 03 FF 05 00 00", 88,
         [](const TargetingInfoMessage& m) {
             ASSERT_EQ(m.GetTargets().size(), 3u);
             // Health is a fraction of 255 on the wire. 0.5 is sent as 0x80 = 128 and comes back
             // slightly higher, at about 0.502, while 1.0 is 0xFF and 0 is 0x00, which both return
             // exactly.
             EXPECT_EQ(m.GetTargets()[0].health, 128.0f / 255.0f);
             EXPECT_EQ(m.GetTargets()[1].health, 1.0f);
             EXPECT_EQ(m.GetTargets()[2].guid, 5);
         }},
        {"more entries than the count can name",
         [] { return std::make_unique<TargetingInfoMessage>(std::vector<TargetingEntry>(300)); }, "",
         16 + 255 * 24, [](const TargetingInfoMessage& m) { EXPECT_EQ(m.GetTargets().size(), 255u); }},
    });
}

TEST(DamageReportMessages, TriggerEffect)
{
    testkit::ExpectGoldenTable<TriggerEffectMessage>({
        {"on an object, not of its package",
         [] {
             // The position, the angles and the time of 99 are given but never sent. After the
             // name comes a single clear bit, so the receiver keeps a zero position and no fade.
             return std::make_unique<TriggerEffectMessage>(5, "spark", MessageVector{1, 2, 3},
                                                           MessageAngles{1, 2, 3}, false, true, 99);
         },
         "4F 05 00 85 73 70 61 72 6B 00", 8 + 16 + 8 + 40 + 1,
         [](const TriggerEffectMessage& m) {
             EXPECT_EQ(m.GetEffectName(), "spark");
             EXPECT_EQ(m.GetPosition(), MessageVector{});
             EXPECT_FALSE(m.GetFadeIn());
         }},
        {"a package effect fading in",
         [] {
             // The package flag brings two more fields with it, a fade-in bit and a 32-bit time,
             // which are the 1 + 32 at the end of the sum.
             return std::make_unique<TriggerEffectMessage>(5, "glow", MessageVector{}, MessageAngles{}, true,
                                                           true, 1500);
         },
         "", 8 + 16 + 8 + 32 + 1 + 1 + 32,
         [](const TriggerEffectMessage& m) {
             EXPECT_TRUE(m.GetPackageEffect());
             EXPECT_TRUE(m.GetFadeIn());
             EXPECT_EQ(m.GetFadeTime(), 1500u);
         }},
        {"at a place",
         [] {
             // With guid 0 there is no object to attach to, so 56 bits of position and 24 bits of
             // angles follow the flag. The angles have 8 bits each in steps of 128, and the values
             // chosen are multiples of it, so they survive unchanged.
             return std::make_unique<TriggerEffectMessage>(0, "boom", MessageVector{4096, 8, 16},
                                                           MessageAngles{8192, 128, 0}, false, false, 0);
         },
         "", 8 + 16 + 8 + 32 + 1 + 56 + 24,
         [](const TriggerEffectMessage& m) {
             EXPECT_EQ(m.GetPosition(), (MessageVector{4096, 8, 16}));
             EXPECT_EQ(m.GetAngles(), (MessageAngles{8192, 128, 0}));
         }},
    });

    // A peer's 40-character name: 31 kept, the flag read after all 40.
    MessageBitStream stream;
    stream.WriteU8(PPT_TRIGGEREFFECT);
    stream.WriteGuid(5);
    stream.WriteString(std::string(40, 'f'));
    stream.WriteFlag(true);
    // The fade-in bit is clear, yet the time still follows and is read. Its presence depends on
    // the package flag before it, not on this bit.
    stream.WriteFlag(false);
    stream.WriteU32(250);
    TriggerEffectMessage received;
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    EXPECT_EQ(received.GetEffectName(), std::string(31, 'f'));
    // The time would come out wrong if the reader stopped after the 31 characters it keeps instead
    // of skipping the other nine.
    EXPECT_EQ(received.GetFadeTime(), 250u);
}

// Golden tables of the sound, environmental damage, vehicle override, link-dead and first-time event
// messages.
#include "messages/EnvironmentMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;

namespace {

// The volume byte: the last 8 of the 84 bits.
uint32_t VolumeByte(const TriggerSoundMessage& m)
{
    MessageBitStream reader;
    reader.SetData(m.GetBytes(), static_cast<uint32_t>(m.GetByteLength()));
    // 84 - 8 = 76, counted from the type byte. That is four bits into the tenth byte, so the
    // volume straddles two bytes and has to be fetched through a bit reader. The offset depends on
    // the widths of the fields before it and must move with them.
    reader.SetReadPosition(76);
    return reader.ReadU8();
}

} // namespace

TEST(EnvironmentMessages, TriggerSoundVolumeAndNames)
{
    struct Case {
        float volume;
        uint32_t byte;
    };
    // The byte is the volume times 255, rounded: 0.5 gives 127.5 and travels as 128. A volume
    // above 1 is not clamped: 1.2 gives 306, and the low eight bits of that, 306 - 256 = 50, are
    // what the message carries.
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 128}, Case{1.2f, 50}}) {
        SCOPED_TRACE(c.volume);
        TriggerSoundMessage sent(1, MessageVector{}, 10, c.volume);
        sent.Pack();
        EXPECT_EQ(VolumeByte(sent), c.byte);
    }

    // Sound 7 has no name, yet its number must survive the trip while the dump falls back to
    // Unknown. Its volume returns as 128 / 255, about 0.502, which the dump prints as 0.50.
    testkit::ExpectGoldenTable<TriggerSoundMessage>({
        {"a door locks",
         [] {
             return std::make_unique<TriggerSoundMessage>(4, MessageVector{4096, 8, 16}, 511, 1.0f);
         },
         "",
         84,
         [](const TriggerSoundMessage& m) {
             EXPECT_EQ(m.GetSound(), 4);
             EXPECT_EQ(m.GetRange(), 511u);
             EXPECT_NEAR(m.GetVolume(), 1.0f, 1e-6);
         },
         {"Message type:   108 (PPT_TRIGGERSOUND)", Field("Sound: 4 (facility_door_locked_feedback.wav)"),
          Field("Position: 4096.00, 8.00, 16.00"), Field("Range: 511"), Field("Volume: 1.00")}},
        {"a sound past the table",
         [] { return std::make_unique<TriggerSoundMessage>(7, MessageVector{}, 0, 0.5f); },
         "",
         84,
         [](const TriggerSoundMessage& m) { EXPECT_EQ(m.GetSound(), 7); },
         {Field("Sound: 7 (Unknown)"), Field("Volume: 0.50")}},
    });
    EXPECT_STREQ(TriggerSoundMessage::FindSoundName(0)->Text(), "respawn_use.wav");
    // Unlike the text comparison above, this compares the two pointers: equal names must share one
    // interned text, not merely hold the same letters.
    EXPECT_EQ(TriggerSoundMessage::FindSoundName(0)->Text(), InternedName("respawn_use.wav").Text());
    // Sound 4 has a name, as the first row shows, so 5 and -1 lie just outside the table on either
    // side. The lookup answers null for them, and callers must test for that before using Text().
    EXPECT_EQ(TriggerSoundMessage::FindSoundName(5), nullptr);
    EXPECT_EQ(TriggerSoundMessage::FindSoundName(-1), nullptr);
}

TEST(EnvironmentMessages, EnvironmentalDamage)
{
    testkit::ExpectGoldenTable<TriggerEnvironmentalDamageMessage>({
        {"water",
         [] { return std::make_unique<TriggerEnvironmentalDamageMessage>(1, 0x0102, 250); },
         "",
         57,
         [](const TriggerEnvironmentalDamageMessage& m) {
             EXPECT_EQ(m.GetEnvironmentType(), 1);
             // The row gives no bytes, so just the length of 57 bits and the round trip are
             // checked. 0x0102 is 258, the decimal form expected in the dump.
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetDamageAmount(), 250u);
         },
         {Field("Environment Type: 1 (water_damage)"), Field("Guid: 258"), Field("Damage Amount: 250")}},
    });
    EXPECT_STREQ(TriggerEnvironmentalDamageMessage::FindEnvironmentName(0)->Text(), "lava_damage");
    EXPECT_EQ(TriggerEnvironmentalDamageMessage::FindEnvironmentName(2), nullptr);
}

TEST(EnvironmentMessages, VehicleOverride)
{
    VehicleOverrideMessage speed;
    speed.SetSpeed(-300);
    // The sign goes into its own flag and the magnitude is limited, so -300 is kept as 256 plus
    // negative. Setting a speed does not switch the override on; SetHasSpeed does that separately.
    EXPECT_EQ(speed.GetSpeed(), 256);
    EXPECT_TRUE(speed.GetSpeedNegative());
    EXPECT_FALSE(speed.GetHasSpeed());
    speed.SetSpeed(200);
    EXPECT_EQ(speed.GetSpeed(), 200);

    // The row without an override is 8 + 3 = 11 bits: the three flags travel even when no value
    // follows them.
    testkit::ExpectGoldenTable<VehicleOverrideMessage>({
        {"no override", [] { return std::make_unique<VehicleOverrideMessage>(); }, "4C 00", 11,
         [](const VehicleOverrideMessage& m) {
             EXPECT_FALSE(m.GetHasSpeed());
             EXPECT_FALSE(m.GetHasTurn());
         }},
        {"speed and turn",
         [] {
             auto m = std::make_unique<VehicleOverrideMessage>();
             m->SetSpeed(-300);
             m->SetHasSpeed(true);
             // The turn travels multiplied by 1000, 0.25 as 250.0, and is scaled back on reading.
             m->SetTurn(0.25f);
             m->SetHasTurn(true);
             return m;
         },
         // 1 1 1, speed 256 in 9 bits, then the float 250.0 (00 00 7A 43).
         "4C E0 10 00 07 A4 30", 52,
         [](const VehicleOverrideMessage& m) {
             // The nine bits go low byte first, so 256 is eight zeros and then a one. After the
             // three flags that gives E0 and the 1 of the following 10.
             EXPECT_EQ(m.GetSpeed(), 256);
             EXPECT_TRUE(m.GetSpeedNegative());
             EXPECT_FLOAT_EQ(m.GetTurn(), 0.25f);
         }},
    });
}

TEST(EnvironmentMessages, LinkDeadAwareness)
{
    // 8 + 16 + 16 + 4 = 44 bits. The guids go low byte first, and the event 7 fills the upper half
    // of the last byte, hence 70.
    testkit::ExpectGoldenTable<LinkDeadAwarenessMessage>({
        {"landing", [] { return std::make_unique<LinkDeadAwarenessMessage>(0x0102, 0x0304, 7); },
         "68 02 01 04 03 70", 44, [](const LinkDeadAwarenessMessage& m) { EXPECT_EQ(m.GetEvent(), 7); }},
    });
}

TEST(EnvironmentMessages, FirstTimeEvents)
{
    // Without names the message is 8 + 16 + 16 + 32 = 72 bits, ending with the count. A short name
    // adds a length byte and its letters: used_terminal has 13, so 72 + 8 + 104 = 184 bits.
    testkit::ExpectGoldenTable<AvatarFirstTimeEventMessage>({
        {"no names",
         [] {
             return std::make_unique<AvatarFirstTimeEventMessage>(0x0102, std::vector<InternedName>{},
                                                                  0x0304);
         },
         "6A 02 01 04 03 00 00 00 00",
         72,
         [](const AvatarFirstTimeEventMessage& m) { EXPECT_TRUE(m.GetEvents().empty()); },
         {Field("Total Events: 0")}},
        {"one name",
         [] { return std::make_unique<AvatarFirstTimeEventMessage>(5, InternedName("used_terminal"), 1); },
         "",
         72 + 8 + 13 * 8,
         [](const AvatarFirstTimeEventMessage& m) {
             // A fatal check, because the next line indexes the list. It leaves just this lambda;
             // the dump lines of the row are still compared.
             ASSERT_EQ(m.GetEvents().size(), 1u);
             EXPECT_EQ(m.GetEvents()[0], InternedName("used_terminal"));
             EXPECT_EQ(m.GetSubject(), 1);
         },
         {Field("Total Events: 1"), Field("Event Name: used_terminal")}},
    });

    // A 300-character name arrives as its first 255; the next name is read after all 300.
    MessageBitStream stream;
    stream.WriteU8(PPT_AVATARFIRSTTIMEEVENTMESSAGE);
    stream.WriteGuid(1);
    stream.WriteU16(2);
    stream.WriteU32(2);
    stream.WriteString(std::string(300, 'e'));
    stream.WriteString("next");
    AvatarFirstTimeEventMessage received;
    ASSERT_TRUE(received.UnpackFrom(stream.GetData(), stream.GetByteLength()));
    ASSERT_EQ(received.GetEvents().size(), 2u);
    EXPECT_EQ(std::string(received.GetEvents()[0].Text()), std::string(255, 'e'));
    // If the reader stopped after the 255 letters it keeps, the remaining 45 would be taken for
    // the length and text of this name.
    EXPECT_STREQ(received.GetEvents()[1].Text(), "next");

    // A count past the bytes stops with an underflow after the names it could read.
    MessageBitStream lying;
    lying.WriteU8(PPT_AVATARFIRSTTIMEEVENTMESSAGE);
    lying.WriteGuid(1);
    lying.WriteU16(2);
    lying.WriteU32(0xFFFFFFFF);
    lying.WriteString("only");
    AvatarFirstTimeEventMessage cut;
    EXPECT_THROW(cut.UnpackFrom(lying.GetData(), lying.GetByteLength()), BitStream::EBufferUnderflow);
    // The list must grow as names are read, not be sized from the announced count: after the throw
    // it holds exactly the one name that was there.
    ASSERT_EQ(cut.GetEvents().size(), 1u);
    EXPECT_STREQ(cut.GetEvents()[0].Text(), "only");
}

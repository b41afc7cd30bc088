// Golden tables of the chat, emote and chat filter messages, the chat text forms and the channel table.
#include "messages/ChatMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The table rows share this start of a chat message. Each row then adds its text with
// SetNarrowText or SetWideText, or leaves the text unset as the channel 200 row does. A unique_ptr
// is returned because that is what a row's factory lambda hands to the golden table.
std::unique_ptr<ChatMessage> Chat(int32_t channel, std::u16string name)
{
    auto message = std::make_unique<ChatMessage>();
    message->SetChannel(channel);
    message->SetName(std::move(name));
    return message;
}

std::vector<uint8_t> PeerBytes(const MessageBitStream& stream)
{
    // Two pointers in braces cannot be read as two uint8_t values, so they select the vector's
    // range constructor and the bytes are copied. The result no longer depends on the stream.
    return {stream.GetData(), stream.GetData() + stream.GetByteLength()};
}

} // namespace

TEST(ChatMessages, Chat)
{
    // In the first row 0x12 is type 18, and channel 5 in seven bits followed by a clear wide flag
    // gives 0x0A. 0x80 is a string prefix with count 0, and 0x82 one with count 2 ahead of the two
    // characters. Channel 200 loses its top bit in the seven-bit field: 200 - 128 = 72, which with
    // the clear flag is 0x90.
    testkit::ExpectGoldenTable<ChatMessage>({
        {"narrow text on channel 5",
         [] {
             auto m = Chat(5, u"");
             m->SetNarrowText("hi");
             return m;
         },
         "12 0A 80 82 68 69",
         48,
         [](const ChatMessage& m) {
             EXPECT_EQ(m.GetChannel(), 5);
             EXPECT_FALSE(m.IsWide());
             EXPECT_EQ(m.GetName(), u"");
         },
         {"Message type:   18 (PPT_CHAT)", "        binary: 12 0A 80 82 68 69 "}},
        {"channel 200 travels as 72", [] { return Chat(200, u""); }, "12 90 80 80", 32,
         [](const ChatMessage& m) { EXPECT_EQ(m.GetChannel(), 72); }},
        {"wide text and a name",
         [] {
             auto m = Chat(1, u"Al");
             // The first unit does not fit one byte, so this row can only travel as wide text.
             // Channel 1 with the flag set packs as 0x03. The prefix 0x82 counts two units, not
             // bytes, and each unit goes low byte first, so 0x0100 becomes 00 01.
             m->SetWideText(u"\u0100a");
             return m;
         },
         "12 03 82 41 00 6C 00 82 00 01 61 00", 96,
         [](const ChatMessage& m) {
             EXPECT_TRUE(m.IsWide());
             EXPECT_EQ(m.GetName(), u"Al");
         }},
    });

    // The text itself, through the non-const accessors.
    ChatMessage received;
    // These are the bytes of the table's third row. They are unpacked again here because the row
    // checks take a const message, on which the text accessors cannot be called.
    const std::vector<uint8_t> wide = testkit::Hex("12 03 82 41 00 6C 00 82 00 01 61 00");
    ASSERT_TRUE(received.UnpackFrom(wide.data(), wide.size()));
    EXPECT_EQ(received.GetWideText(), u"\u0100a");
}

TEST(ChatMessages, TextForms)
{
    ChatMessage m;
    // Each of these units fits one byte, so the narrow form can be made from them; the stored text
    // itself stays wide.
    m.SetWideText(u"abc", 3);
    EXPECT_EQ(m.GetNarrowText(), "abc");
    EXPECT_TRUE(m.IsWide()) << "narrowing does not change the form";
    m.SetWideText(u"a\u0100");
    // One unit that does not fit spoils the whole conversion: the fixed error text comes back, not
    // a shortened "a".
    EXPECT_EQ(m.GetNarrowText(), ChatMessage::kNoNarrowForm);
    EXPECT_STREQ(ChatMessage::kNoNarrowForm, "@ERRNoWCharToCharConversion");

    // Widening switches the form without marking the message for packing: the packed bytes stay narrow until
    // the next Pack, which sends 16-bit text.
    m.SetChannel(5);
    m.SetNarrowText("hi");
    EXPECT_FALSE(m.IsPacked());
    m.Pack();
    // This read has a side effect. It converts the stored text and turns IsWide on, but IsPacked
    // stays true, so the bytes compared below are still those of the earlier Pack. Code that only
    // looks at the wide text thereby changes what the next Pack sends.
    EXPECT_EQ(m.GetWideText(), u"hi");
    EXPECT_TRUE(m.IsWide());
    EXPECT_TRUE(m.IsPacked());
    EXPECT_EQ(testkit::HexOf(m), "12 0A 80 82 68 69");
    m.Pack();
    // The second byte goes from 0x0A to 0x0B because channel 5 is now followed by a set wide flag.
    // The count stays 2 while each character takes two bytes.
    EXPECT_EQ(testkit::HexOf(m), "12 0B 80 82 68 00 69 00");
}

TEST(ChatMessages, MalformedStrings)
{
    // A name announcing more units than the bytes left reads as empty, and the text is read right after its
    // prefix.
    MessageBitStream stream;
    stream.WriteU8(PPT_CHAT);
    stream.WriteByteBits(5, 7);
    stream.WriteFlag(false);
    // The high bit marks the prefix and the rest is the count. Five 16-bit units need ten bytes,
    // but only the three bytes of the text string follow.
    stream.WriteU8(0x80 | 5);
    stream.WriteString("hi");
    const std::vector<uint8_t> bytes = PeerBytes(stream);
    ChatMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.data(), bytes.size()));
    EXPECT_EQ(received.GetName(), u"");
    EXPECT_EQ(received.GetNarrowText(), "hi");
    // The read position is in bits. The rejected name consumes its prefix only and ends at bit 24,
    // then the text's prefix and two characters bring the reader to bit 48, the end of the six
    // bytes.
    EXPECT_EQ(received.GetStream().GetReadPosition(), bytes.size() * 8);

    // A wide text whose count fits the bytes but not its units runs out part-way: an underflow, no over-read.
    const std::vector<uint8_t> cut = testkit::Hex("12 0B 80 82 68 00");
    ChatMessage truncated;
    // The count of 2 passes a comparison with the two bytes left, but two wide units need four.
    // The first unit is read and the second one throws, so callers of UnpackFrom must expect an
    // exception as well as a false return.
    EXPECT_THROW(truncated.UnpackFrom(cut.data(), cut.size()), BitStream::EBufferUnderflow);
}

// Ids 0 to 147 have their command words; only 0 to 127 fit the 7-bit channel field.
TEST(ChatMessages, ChannelTable)
{
    struct Row {
        int32_t id;
        const char* name;
    };
    // The rows sit on the edges of the table and on its gaps. Ids 30, 54, 127 and 135 give the
    // same "?unknown" as 148, 200 and -1, so the name alone does not tell a gap from an id out of
    // range.
    const Row rows[] = {
        {0, "?invalid"},          {1, "/tell"},          {29, "?frienderror"},
        {30, "?unknown"},         {33, "/emote"},        {54, "?unknown"},
        {60, "/sethealth t"},     {111, "/bug"},         {126, "/setbaseresources"},
        {127, "?unknown"},        {133, "/voice_debug"}, {135, "?unknown"},
        {147, "/voice_setcodec"}, {148, "?unknown"},     {200, "?unknown"},
        {-1, "?unknown"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(GetChatChannelName(row.id), row.name) << row.id;

    for (int32_t id = 0; id < kChatChannelCount; ++id) {
        // Reading the first character also requires that no id in the range yields a null pointer;
        // an empty name would fail the check below.
        const char first = GetChatChannelName(id)[0];
        EXPECT_TRUE(first == '/' || first == '?') << id;

        ChatMessage sent;
        sent.SetChannel(id);
        sent.Pack();
        ChatMessage received;
        ASSERT_TRUE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
        // Ids from 128 up wrap around in the seven-bit field, so 133 arrives as 5. No text was set
        // on the sender, and the message must still unpack.
        EXPECT_EQ(received.GetChannel(), id % 128) << id;
    }
}

TEST(ChatMessages, Emote)
{
    // The guid 0x0102 travels low byte first as 02 01, followed by one byte for the emote. An
    // emote of 300 is 0x12C, of which only 0x2C = 44 is sent.
    testkit::ExpectGoldenTable<EmoteMessage>({
        {"emote",
         [] { return std::make_unique<EmoteMessage>(0x0102, 7); },
         "24 02 01 07",
         32,
         [](const EmoteMessage& m) {
             EXPECT_EQ(m.GetAvatarGuid(), 0x0102);
             EXPECT_EQ(m.GetEmote(), 7);
         },
         {"Message type:   36 (PPT_EMOTE)"}},
        {"one byte of the emote travels", [] { return std::make_unique<EmoteMessage>(1, 300); },
         "24 01 00 2C", 32, [](const EmoteMessage& m) { EXPECT_EQ(m.GetEmote(), 44); }},
    });
}

TEST(ChatMessages, ChatFilter)
{
    // The 41 bits are 8 for the type, 7 for the current channel, 1 for the language filter and 25
    // channel flags. In the first row channel 2 and a set language flag give 0x05.
    testkit::ExpectGoldenTable<SetChatFilterMessage>({
        {"row 2, column 4 is the 15th flag",
         [] {
             auto m = std::make_unique<SetChatFilterMessage>(SetChatFilterMessage::kOutfitChannel, true);
             // Flags are sent row by row, five to a row, so this one has index 2 * 5 + 4 = 14.
             // That is the second lowest bit of the second flag byte, hence 00 02. The check on
             // (4, 2), which would be index 22, catches swapped indices.
             m->SetChannelFilter(2, 4, true);
             return m;
         },
         "62 05 00 02 00 00",
         41,
         [](const SetChatFilterMessage& m) {
             EXPECT_TRUE(m.GetChannelFilter(2, 4));
             EXPECT_FALSE(m.GetChannelFilter(4, 2));
             EXPECT_EQ(m.GetCurrentChannel(), SetChatFilterMessage::kOutfitChannel);
             EXPECT_TRUE(m.GetLanguageFilter());
         },
         {"Message type:   98 (PPT_SETCHATFILTER)", "        length: 6", "        Language Filter: On",
          "        Current Channel: OUTFIT_CHANNEL"}},
        {"a current channel outside 0 to 4 reads as 0",
         [] {
             bool all[5][5];
             for (auto& row : all)
                 for (bool& flag : row)
                     flag = true;
             // The 9 is sent as it stands: shifted past the clear language flag it gives 0x12.
             // Only the receiver turns it into 0.
             auto m = std::make_unique<SetChatFilterMessage>(9, false);
             m->SetChannelFilters(all);
             return m;
         },
         "62 12 FF FF FF 80",
         41,
         [](const SetChatFilterMessage& m) {
             EXPECT_EQ(m.GetCurrentChannel(), 0);
             EXPECT_TRUE(m.GetChannelFilter(4, 4));
         },
         {"        Language Filter: Off", "        Current Channel: OPEN_CHANNEL"}},
    });

    // A default-constructed message is meant to be unpacked into, so it has type 0 and is not
    // valid until then. Row 5 is just past the last one and reads as false.
    SetChatFilterMessage receiving;
    EXPECT_EQ(receiving.GetType(), 0);
    EXPECT_FALSE(receiving.IsValid());
    EXPECT_FALSE(receiving.GetChannelFilter(5, 0));
    // The constructor keeps a channel outside 0 to 4, and the dump of the unsent message shows it
    // as Unknown. The fall back to 0 happens on receipt.
    SetChatFilterMessage sending(7, false);
    EXPECT_THAT(testkit::DumpLines(sending), ::testing::Contains("        Current Channel: Unknown"));
}

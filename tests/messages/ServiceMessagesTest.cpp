// Golden tables of the synchronisation check, customer-service, debug shape, voice host and inventory
// addition messages.
#include "messages/ServiceMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;

// Pins the layout and dump text of several unrelated service messages, and how they behave on
// input that does not fit. Beside the golden rows, a few messages are unpacked from bytes made by
// hand: a count larger than the data, and a foreign type byte. Both matter to callers that reuse a
// message, since an unpack that fails still changes what the message holds. Other rows show fields
// that travel only for certain actions, and a shape number that follows from the constructor
// chosen.
TEST(ServiceMessages, MapObjectSync)
{
    const auto door = [] {
        auto m = std::make_unique<NSyncMessage>(5);
        m->AddRecord("door", 7, 0xFFFF, 3);
        return m;
    };
    // Each field here is a whole number of bytes, so no padding occurs. The header takes 8 + 32 +
    // 32 = 72 bits; the record adds a prefix byte 84 (80 with length 4), four letters, a 32-bit
    // map guid, a 16-bit guid and a 32-bit last value, 120 bits in all.
    testkit::ExpectGoldenTable<NSyncMessage>({
        {"no records", [] { return std::make_unique<NSyncMessage>(5); }, "9C 05 00 00 00 00 00 00 00", 72,
         [](const NSyncMessage& m) { EXPECT_TRUE(m.GetRecords().empty()); }},
        {"one door",
         door,
         "9C 05 00 00 00 01 00 00 00 84 64 6F 6F 72 07 00 00 00 FF FF 03 00 00 00",
         192,
         [](const NSyncMessage& m) {
             ASSERT_EQ(m.GetRecords().size(), 1u);
             EXPECT_EQ(m.GetRecords()[0].name, "door");
             EXPECT_EQ(m.GetRecords()[0].guid, 0xFFFF);
             EXPECT_EQ(m.GetRecords()[0].got, 3);
         },
         {"Message type:   156 (PPT_NSYNC)", Field("Checksum: 5"), "       MapObjects: 1",
          "     *MapObjectRecord: Name( door ) MapGuid( 7 ) Guid( 65535 ) GOT( 3 )"}},
    });

    // A count far beyond the bytes held ends in an underflow, with the records read before it kept.
    MessageBitStream stream;
    stream.WriteU8(PPT_NSYNC);
    stream.WriteU32(0);
    // The count promises over four billion records while one follows. The read of the second one
    // runs out of data and throws, so the count must not be relied on to reserve room in advance.
    stream.WriteU32(0xFFFFFFFF);
    stream.WriteString("a");
    stream.WriteU32(1);
    stream.WriteGuid(2);
    stream.WriteU32(3);
    NSyncMessage received;
    EXPECT_THROW(received.UnpackFrom(stream.GetData(), stream.GetByteLength()), BitStream::EBufferUnderflow);
    // The exception does not roll anything back, so a caller that catches it holds a partly filled
    // message.
    EXPECT_EQ(received.GetRecords().size(), 1u);
}

TEST(ServiceMessages, SoulmarkEntries)
{
    const auto page = [] {
        auto m = std::make_unique<SoulmarkMessage>();
        m->SetSubjectId(9);
        m->AddEntry("", 0, u"", 2, u"bad");
        return m;
    };
    // The lengths add up without alignment because the stream stays on byte boundaries: both empty
    // strings cost just their 8-bit prefix, and "bad" takes a prefix and three 16-bit units,
    // ending at bit 208.
    testkit::ExpectGoldenTable<SoulmarkMessage>({
        {"as the page sends it", page, "", 8 + 32 + 32 + 8 + 32 + 8 + 32 + 8 + 16 * 3,
         [](const SoulmarkMessage& m) {
             EXPECT_EQ(m.GetSubjectId(), 9);
             SoulmarkMessage::Entry entry;
             ASSERT_TRUE(m.GetEntry(0, entry));
             EXPECT_EQ(entry.kind, 2);
             EXPECT_EQ(entry.text, u"bad");
             int32_t kind = 0;
             std::u16string text;
             ASSERT_TRUE(m.GetEntryKindAndText(0, kind, text));
             EXPECT_EQ(text, u"bad");
             // Both getters report an index past the end by returning false, so the return value
             // has to be checked before the output is used.
             EXPECT_FALSE(m.GetEntry(1, entry));
             EXPECT_FALSE(m.GetEntryKindAndText(1, kind, text));
         }},
    });

    // Another type empties the entries even though nothing is read.
    const std::unique_ptr<SoulmarkMessage> message = page();
    const uint8_t other[] = {PPT_NSYNC, 0, 0};
    EXPECT_FALSE(message->UnpackFrom(other, sizeof other));
    EXPECT_EQ(message->GetEntryCount(), 0u);
}

TEST(ServiceMessages, AppealsAndDebugShapes)
{
    // Action, id and the empty text's prefix make 8 + 8 + 32 + 8 = 56 bits with the type. Action 3
    // adds 32 bits for the two categories; for action 4 they are left out even though the
    // constructor received 1 and 2.
    testkit::ExpectGoldenTable<CSAssistMessage>({
        {"cancel", [] { return std::make_unique<CSAssistMessage>(4, 9, u"", 1, 2); }, "AE 04 09 00 00 00 80",
         56,
         [](const CSAssistMessage& m) {
             EXPECT_EQ(m.GetId(), 9);
             EXPECT_EQ(m.GetCategory(), 0) << "categories travel only with a new appeal";
         }},
        {"new appeal", [] { return std::make_unique<CSAssistMessage>(3, 0, u"", 1, 2); }, "", 88,
         [](const CSAssistMessage& m) {
             EXPECT_EQ(m.GetCategory(), 1);
             EXPECT_EQ(m.GetSubCategory(), 2);
         }},
    });

    // After the type come three shape bits and the 32-bit tag. The default tag -1 is all ones, so
    // it fills the low five bits of 1F, three full bytes and the top three bits of E0. Each point
    // adds 56 bits to the fixed 109: one gives 165, two 221, three 277.
    testkit::ExpectGoldenTable<DebugDrawMessage>({
        {"defaults", [] { return std::make_unique<DebugDrawMessage>(); },
         "9D 1F FF FF FF E0 00 00 00 00 00 00 00 00", 109,
         [](const DebugDrawMessage& m) {
             EXPECT_EQ(m.GetTag(), -1);
             EXPECT_EQ(m.GetShape(), 0);
         }},
        {"three points",
         [] {
             return std::make_unique<DebugDrawMessage>(4, 1.5f, MessageVector{1, 2, 3}, MessageVector{},
                                                       MessageVector{8, 8, 8});
         },
         "", 109 + 168,
         [](const DebugDrawMessage& m) {
             // The shape is not the number of points: three points give 2, one point with a size
             // gives 1, and two points give 3. A reader must not derive one from the other.
             EXPECT_EQ(m.GetShape(), 2);
             EXPECT_EQ(m.GetValue(), 1.5f);
             ASSERT_EQ(m.GetPoints().size(), 3u);
             EXPECT_EQ(m.GetPoints()[2], (MessageVector{8, 8, 8}));
         }},
        {"one point with a size",
         [] {
             return std::make_unique<DebugDrawMessage>(4, 1.5f, MessageVector{1, 2, 3}, 2.0f);
         },
         "", 109 + 56,
         [](const DebugDrawMessage& m) {
             EXPECT_EQ(m.GetShape(), 1);
             EXPECT_EQ(m.GetSize(), 2.0f);
         }},
        {"two points",
         [] { return std::make_unique<DebugDrawMessage>(4, 1.5f, MessageVector{}, MessageVector{}); }, "",
         109 + 112, [](const DebugDrawMessage& m) { EXPECT_EQ(m.GetShape(), 3); }},
    });
}

TEST(ServiceMessages, VoiceHostAndInventoryRequests)
{
    // The remote flag is one bit, so the port and the address prefix behind it straddle bytes.
    // Port 3784 is 0x0EC8, sent as C8 0E; shifted by the flag it appears as 64 07. With the prefix
    // the fields end at bit 33, and alignment fills up to 40.
    testkit::ExpectGoldenTable<VoiceHostRequestMessage>({
        {"local host",
         [] { return std::make_unique<VoiceHostRequestMessage>(3784); },
         "AF 64 07 40 00",
         40,
         [](const VoiceHostRequestMessage& m) {
             EXPECT_FALSE(m.GetRemote());
             EXPECT_EQ(m.GetPort(), 3784u);
         },
         {"Message type: 175 (PPT_VOICEHOSTREQUEST)", "      Length: 5", Field("Port: 3784"),
          "     Address:  (local)"}},
        {"remote host",
         [] { return std::make_unique<VoiceHostRequestMessage>("10.0.0.1", 3784); },
         "",
         40 + 8 * 8,
         [](const VoiceHostRequestMessage& m) { EXPECT_EQ(m.GetAddress(), "10.0.0.1"); },
         {"     Address: 10.0.0.1 (remote)"}},
    });

    testkit::ExpectGoldenTable<VoiceHostKillMessage>({
        {"kill", [] { return std::make_unique<VoiceHostKillMessage>(); }, "B0", 8},
    });
    VoiceHostKillMessage kill;
    std::string text;
    // The test dumps the message without packing it itself, and the whole text is compared,
    // including the final line break and the length of one byte.
    kill.Dump(text);
    EXPECT_EQ(text, "Message type: 176 (PPT_VOICEHOSTKILL)\n      Length: 1\n");

    // A short name has a one-byte prefix, 86 for six letters. The name of 300 needs a two-byte
    // prefix and travels in full, as the 300 * 8 bits show; the cut to 255 appears only in the
    // name read back.
    testkit::ExpectGoldenTable<AddInventoryRequestMessage>({
        {"class name",
         [] { return std::make_unique<AddInventoryRequestMessage>(0x0102, InternedName("medkit")); },
         "8B 02 01 86 6D 65 64 6B 69 74",
         80,
         [](const AddInventoryRequestMessage& m) {
             EXPECT_EQ(m.GetGuid(), 0x0102);
             EXPECT_EQ(m.GetClassName(), InternedName("medkit"));
         },
         {"Message type:   139 (Unknown)"}},
        {"300 characters keep 255",
         [] {
             const std::string name(300, 'c');
             return std::make_unique<AddInventoryRequestMessage>(1, InternedName(name.c_str()));
         },
         "", 24 + 16 + 300 * 8,
         [](const AddInventoryRequestMessage& m) {
             EXPECT_EQ(std::string(m.GetClassName().Text()), std::string(255, 'c'));
         }},
    });
}

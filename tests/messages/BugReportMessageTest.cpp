// Golden table of the bug report message, its name tables and the text limits.
#include "messages/BugReportMessage.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both tests start from this record. The build text has two spaces before the 1, so it is 11
// characters long, and the bit count in the table depends on that.
BugReportMessage::Record PaneRecord()
{
    BugReportMessage::Record record;
    record.versionMajor = 0;
    record.versionMinor = 1;
    record.versionText = "May  1 2003";
    record.bugType = 1;
    record.repeat = 2;
    record.location = 0;
    record.locationIndex = 7;
    record.position = {100.0f, 200.0f, 10.0f};
    record.summary = u"crash";
    record.description = u"it fell";
    return record;
}

} // namespace

TEST(BugReportMessage, Report)
{
    // The first row adds up from the position's end at 244: 4 padding bits and an 8-bit prefix
    // reach 256, five units reach 336, the next prefix 344 and seven units 456, which is 57 bytes.
    // In the second row the position ends at 156, so padding and two empty prefixes give 160, 168
    // and 176.
    testkit::ExpectGoldenTable<BugReportMessage>({
        // 72 bits of version, the build text to 168, the four choices to 188, the position to 244, then the
        // two texts with their aligned prefixes.
        {"from the pane",
         [] { return std::make_unique<BugReportMessage>(PaneRecord()); },
         "",
         456,
         [](const BugReportMessage& m) {
             const BugReportMessage::Record& r = m.GetRecord();
             EXPECT_EQ(r.versionMinor, 1u);
             EXPECT_EQ(r.versionText, "May  1 2003");
             EXPECT_EQ(r.bugType, 1);
             EXPECT_EQ(r.repeat, 2);
             EXPECT_EQ(r.location, 0);
             EXPECT_EQ(r.locationIndex, 7);
             EXPECT_EQ(r.position, (MessageVector{100.0f, 200.0f, 10.0f}));
             EXPECT_EQ(r.summary, u"crash");
             EXPECT_EQ(r.description, u"it fell");
         },
         {"Message type: 137 (PPT_BUGREPORT)", "      length: 57", "    version: 0.1 (May  1 2003)",
          "   bug type: gameplay", "   location: zone", "   location index: 7",
          "   position: ( 100.000000, 200.000000, 10.000000 )"}},
        // Empty texts: the summary's prefix is aligned after the position, the description's follows it.
        {"nothing chosen travels as 15",
         [] { return std::make_unique<BugReportMessage>(); },
         "",
         176,
         [](const BugReportMessage& m) {
             // A default record's choice is cut to 4 bits, and the reader does not turn 15 back
             // into a negative number. The dump of a received report therefore says unknown, while
             // the name functions keep a separate text for -1.
             EXPECT_EQ(m.GetRecord().bugType, 15);
             EXPECT_EQ(m.GetRecord().location, 15);
         },
         {"   bug type: <unknown type>", "   location: <unknown location>"}},
    });

    struct Row {
        int32_t value;
        const char* type;
        const char* location;
    };
    // Both name lists run from 0 to 5. Only -1 gets the invalid text; -2 falls through to the same
    // unknown text as 6.
    const Row rows[] = {
        {-1, "invalid type", "invalid location"},
        {0, "crash", "zone"},
        {5, "other", "vehicle training"},
        {6, "<unknown type>", "<unknown location>"},
        {-2, "<unknown type>", "<unknown location>"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(BugReportMessage::GetBugTypeName(row.value), row.type) << row.value;
        EXPECT_STREQ(BugReportMessage::GetLocationName(row.value), row.location) << row.value;
    }
}

// Over-long texts are cut when built and when read; the reader consumes the whole text either way.
TEST(BugReportMessage, TextLimits)
{
    BugReportMessage::Record record = PaneRecord();
    record.summary = std::u16string(200, u's');
    record.description = std::u16string(3000, u'd');
    // The constructor does the cutting here, so the record it holds is already within the limits
    // before anything is packed.
    const BugReportMessage built(record);
    EXPECT_EQ(built.GetRecord().summary.size(), BugReportMessage::kMaxSummaryUnits);
    EXPECT_EQ(built.GetRecord().description.size(), BugReportMessage::kMaxDescriptionUnits);

    // A message built from this record would have cut its texts, so the long ones have to be
    // written by hand. The calls must follow the wire order and widths exactly: two 32-bit
    // versions, the build text, three 4-bit choices, the 8-bit location index, the position and
    // the two texts.
    MessageBitStream stream;
    stream.WriteU8(PPT_BUGREPORT);
    stream.WriteU32(0);
    stream.WriteU32(1);
    stream.WriteString("May  1 2003");
    stream.WriteByteBits(1, 4);
    stream.WriteByteBits(2, 4);
    stream.WriteByteBits(0, 4);
    stream.WriteU8(7);
    stream.WritePosition({});
    stream.WriteWideString(record.summary);
    stream.WriteWideString(record.description);
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());

    BugReportMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.data(), bytes.size()));
    EXPECT_EQ(received.GetRecord().summary, std::u16string(128, u's'));
    // This also shows that the reader skipped the 72 summary units beyond 128. Had it stopped
    // there, it would have taken the description's prefix from the middle of the summary.
    EXPECT_EQ(received.GetRecord().description, std::u16string(2048, u'd'));
    // The read position has to match the number of bits written, which proves that the cut end of
    // the description was consumed as well.
    EXPECT_EQ(received.GetStream().GetReadPosition(), stream.GetBitLength());
}

// Golden tables of the action messages and the generic action names.
#include "messages/ActionMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::Field;
using testkit::GoldenRow;

// Checks the action messages against fixed bytes, bit counts, field values and, for some rows,
// dump lines. Each row builds a message and names the packed form expected of it, and most rows
// also check the fields with a callback. Fields are packed by bits without padding between them,
// so a value can straddle bytes. The last test also covers action types outside the name table,
// which are treated differently when built and when received.
TEST(ActionMessages, ActionResultCarriesAnErrorCodeOnlyOnFailure)
{
    // The receiver starts with another error code: a success must still read as 0.
    const auto receiver = [] { return std::make_unique<ActionResultMessage>(false, 9); };
    // Success takes 8 bits of type and one set bit, 9 in all. Failure has a clear bit and then the
    // 32-bit code, 41 in all; the shift by one bit is why 3 shows up as 01 80.
    testkit::ExpectGoldenTable<ActionResultMessage>(
        {
            {"success", [] { return std::make_unique<ActionResultMessage>(true, 5); }, "1E 80", 9,
             [](const ActionResultMessage& m) {
                 EXPECT_TRUE(m.GetSuccess());
                 // Built with 5 and received over 9, yet it reads 0: the code isn't sent on
                 // success and the old one is cleared.
                 EXPECT_EQ(m.GetErrorCode(), 0u);
             }},
            {"failure",
             [] { return std::make_unique<ActionResultMessage>(false, 3); },
             "1E 01 80 00 00 00",
             41,
             [](const ActionResultMessage& m) {
                 EXPECT_FALSE(m.GetSuccess());
                 EXPECT_EQ(m.GetErrorCode(), 3u);
             },
             {"        binary: 1E 01 80 00 00 00 "}},
        },
        receiver);
}

TEST(ActionMessages, ProgressCancelAndBotCommands)
{
    // The action type takes four bits, so 1000 (E8 03 00 00) starts in the middle of a byte: 5E 80
    // 30. That makes 8 + 4 + 32 = 44 bits.
    testkit::ExpectGoldenTable<ActionProgressMessage>({
        {"progress", [] { return std::make_unique<ActionProgressMessage>(5, 1000); }, "20 5E 80 30 00 00", 44,
         [](const ActionProgressMessage& m) {
             EXPECT_EQ(m.GetActionType(), 5);
             EXPECT_EQ(m.GetValue(), 1000);
         }},
    });
    // Here the 16-bit guid comes first, low byte first, and the four-bit type fills the upper half
    // of the last byte.
    testkit::ExpectGoldenTable<ActionCancelAcknowledgeMessage>({
        {"guid first", [] { return std::make_unique<ActionCancelAcknowledgeMessage>(5, 0x1234); },
         "22 34 12 50", 28,
         [](const ActionCancelAcknowledgeMessage& m) {
             EXPECT_EQ(m.GetGuid(), 0x1234);
             EXPECT_EQ(m.GetActionType(), 5);
         }},
    });
    // The guid takes 16 bits and the other three fields 32 each: 8 + 16 + 96 = 120 bits.
    testkit::ExpectGoldenTable<TriggerBotActionMessage>({
        {"emote command",
         [] { return std::make_unique<TriggerBotActionMessage>(0x0102, 0, 0, 7); },
         "82 02 01 00 00 00 00 00 00 00 00 07 00 00 00",
         120,
         [](const TriggerBotActionMessage& m) {
             EXPECT_EQ(m.GetBotGuid(), 0x0102);
             EXPECT_EQ(m.GetIndex(), 7);
         },
         {"Message type: 130 (PPT_TRIGGERBOTACTION)", "      length: 15", " Bot Guid: 258", "   Action: 0",
          "     Mode: 0", "    Index: 7"}},
    });
}

TEST(ActionMessages, GenericAction)
{
    // The type sits in the upper four bits of the second byte, so 8 gives 80.
    testkit::ExpectGoldenTable<GenericActionMessage>({
        {"voice connected",
         [] { return std::make_unique<GenericActionMessage>(8); },
         "A7 80",
         12,
         [](const GenericActionMessage& m) {
             EXPECT_EQ(m.GetActionType(), GenericActionMessage::kVoiceConnected);
             EXPECT_STREQ(m.GetActionTypeName(), "VoiceConnected");
         },
         {"Message type: 167 (PPT_GENERIC_ACTION)", "      length: 2", " Action type: 8 (VoiceConnected)"}},
        {"enter combat",
         [] { return std::make_unique<GenericActionMessage>(0); },
         "A7 00",
         12,
         nullptr,
         {" Action type: 0 (EnterCombat)"}},
    });

    // Types outside the table: refused when built, named "INVALID TYPE" when received.
    for (int32_t type : {9, 15, -1, -100}) {
        // 9 and 15 would fit in the four bits, so the refusal comes from the table's range and not
        // from the field's width.
        SCOPED_TRACE(type);
        GenericActionMessage refused(type);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_EQ(refused.GetType(), 0);
        EXPECT_EQ(refused.GetActionType(), 0);
        refused.Pack();
        EXPECT_EQ(testkit::HexOf(refused), "00 00");
    }
    // The upper half of C0 is 12. Unpacking succeeds and keeps the number; only the name shows
    // that it is unknown.
    const std::vector<uint8_t> twelve = testkit::Hex("A7 C0");
    GenericActionMessage received;
    ASSERT_TRUE(received.UnpackFrom(twelve.data(), twelve.size()));
    EXPECT_EQ(received.GetActionType(), 12);
    EXPECT_THAT(testkit::DumpLines(received), ::testing::Contains(" Action type: 12 (INVALID TYPE)"));
}

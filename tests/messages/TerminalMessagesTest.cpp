// Golden tables of the terminal transaction, deploy result, deployed-count and favourites messages, and the
// favourite-category codes.
#include "messages/TerminalMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A message as a peer would send it: type byte, guid, then the caller's fields.
template <class Write> std::vector<uint8_t> PeerBytes(int type, Write write)
{
    // Only the type byte is written here. The guid comes from the caller's function, so each
    // caller starts with WriteGuid.
    MessageBitStream stream;
    stream.WriteU8(static_cast<uint8_t>(type));
    write(stream);
    // The bytes are copied into the vector because the stream ends with this function.
    return {stream.GetData(), stream.GetData() + stream.GetByteLength()};
}

} // namespace

TEST(TerminalMessages, TransactionResponse)
{
    // After the guid come three bits of type, one of success and five of error code. For 6, true
    // and 23 these are 110 1 10111, which fill 0xDB and the top bit of 0x80. Type 9 is 1001 in
    // binary and keeps 001, so it reads as 1.
    testkit::ExpectGoldenTable<ItemTransactionResponseMessage>({
        {"success",
         [] { return std::make_unique<ItemTransactionResponseMessage>(0x0102, 6, true, 23); },
         "43 02 01 DB 80",
         33,
         [](const ItemTransactionResponseMessage& m) {
             EXPECT_EQ(m.GetTerminalGuid(), 0x0102);
             EXPECT_EQ(m.GetTransactionType(), 6);
             EXPECT_TRUE(m.GetSuccess());
             EXPECT_EQ(m.GetErrorCode(), 23);
         },
         {"Message type:   67 (PPT_ITEMTRANSACTIONRESPONSE)", "      Length: 5", "      Terminal GUID: 258",
          "   Transaction Type: 6", "            Success: 1", "         Error Code: 23"}},
        {"type 9 keeps its low three bits",
         [] { return std::make_unique<ItemTransactionResponseMessage>(0x0102, 9, false, 0); },
         "43 02 01 20 00", 33,
         [](const ItemTransactionResponseMessage& m) { EXPECT_EQ(m.GetTransactionType(), 1); }},
    });
}

TEST(TerminalMessages, ObjectDeployed)
{
    // The default name "null" travels as 0x84, which is 0x80 plus its length of 4, and then its
    // four characters. Status and the two counts follow as 32-bit values, the 96 bits of the
    // second row's sum.
    testkit::ExpectGoldenTable<ObjectDeployedMessage>({
        {"defaults",
         [] { return std::make_unique<ObjectDeployedMessage>(); },
         "86 00 00 84 6E 75 6C 6C 02 00 00 00 00 00 00 00 00 00 00 00",
         160,
         [](const ObjectDeployedMessage& m) {
             EXPECT_EQ(m.GetStatus(), ObjectDeployedMessage::kInvalid);
             EXPECT_EQ(m.GetDeployedObject(), InternedName("null"));
         },
         {"Message type:      134 (PPT_OBJECTDEPLOYED)", "        length:    20", "\t\t\t Status:     2",
          "Deployed Object:\t null", "Building Object:\t 0", "Get Count:\t       0", "Get Max Count:\t   0"}},
        {"a 300-character name keeps 255 and Status follows all 300",
         [] {
             // A name of 300 characters needs a 16-bit prefix where a short one needs 8. All 300
             // are sent and the receiver is the one that cuts to 255, so it has to step over the
             // other 45 to find Status.
             const std::string name(300, 'm');
             return std::make_unique<ObjectDeployedMessage>(0, InternedName(name.c_str()), 3, 8, 0x0102);
         },
         "", 24 + 16 + 300 * 8 + 96,
         [](const ObjectDeployedMessage& m) {
             EXPECT_STREQ(m.GetDeployedObject().Text(), std::string(255, 'm').c_str());
             EXPECT_EQ(m.GetStatus(), 0);
             EXPECT_EQ(m.GetMaxCount(), 8);
             EXPECT_EQ(m.GetBuildingObject(), 0x0102);
         }},
    });

    // A prefix announcing more than the bytes left: the name is empty and Status is read after the prefix.
    const std::vector<uint8_t> bytes = PeerBytes(PPT_OBJECTDEPLOYED, [](MessageBitStream& s) {
        s.WriteGuid(7);
        // The prefix announces 100 characters while 12 bytes remain. Those 12 must come back as
        // the three numbers, so the reader may not consume any of them as text.
        s.WriteU8(0x80 | 100);
        s.WriteU32(1);
        s.WriteU32(2);
        s.WriteU32(3);
    });
    ObjectDeployedMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.data(), bytes.size()));
    EXPECT_STREQ(received.GetDeployedObject().Text(), "");
    EXPECT_EQ(received.GetStatus(), 1);
    EXPECT_EQ(received.GetMaxCount(), 3);
}

TEST(TerminalMessages, DeployedCountsKeepTheFirstValueOfAKey)
{
    // Key 5 appears twice, with 1 and then 9. The announced count of 3 is the number of pairs to
    // read, not the number of keys that are kept.
    const std::vector<uint8_t> bytes = PeerBytes(PPT_OBJECTDEPLOYEDCOUNT, [](MessageBitStream& s) {
        s.WriteGuid(7);
        s.WriteU32(3);
        for (const auto& [key, value] : {std::pair{5, 1}, {-3, 2}, {5, 9}}) {
            s.WriteSigned(key, 32);
            s.WriteSigned(value, 32);
        }
    });
    ObjectDeployedCountMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.data(), bytes.size()));
    // The later 9 is read but does not replace the 1. The total in the dump is therefore 2.
    EXPECT_EQ(received.GetCounts(), (ObjectDeployedCountMessage::Counts{{-3, 2}, {5, 1}}));
    EXPECT_THAT(testkit::DumpLines(received), ::testing::Contains("Total Objects:   \t 2"));

    // Reuses the counts received above, so the repeated key is already gone and the announced
    // count becomes 2. Key -3 comes before 5 and is written in two's complement as FD FF FF FF.
    // The length is 8 + 16 + 32 + 4 * 32 = 184 bits.
    testkit::ExpectGoldenTable<ObjectDeployedCountMessage>({
        {"packs in key order",
         [&] { return std::make_unique<ObjectDeployedCountMessage>(7, received.GetCounts()); },
         "87 07 00 02 00 00 00 FD FF FF FF 02 00 00 00 05 00 00 00 01 00 00 00",
         184,
         [](const ObjectDeployedCountMessage& m) { EXPECT_EQ(m.GetCounts().size(), 2u); },
         {"Building Object:\t 7"}},
    });

    // A huge count is not trusted: the read ends at the bytes held.
    const std::vector<uint8_t> huge = PeerBytes(PPT_OBJECTDEPLOYEDCOUNT, [](MessageBitStream& s) {
        // One pair follows the announced count, so the read succeeds for that pair and throws on
        // the next.
        s.WriteGuid(7);
        s.WriteU32(0xFFFFFFFF);
        s.WriteU32(1);
        s.WriteU32(2);
    });
    ObjectDeployedCountMessage cut;
    EXPECT_THROW(cut.UnpackFrom(huge.data(), huge.size()), BitStream::EBufferUnderflow);
}

TEST(TerminalMessages, FavoritesAndTheirCategoryCodes)
{
    // Slot 3 is 0011 and the name prefix for two characters is 0x82, which together give 38 2 and
    // leave four padding bits before the first character. The category code 4 closes the message
    // as 100, or 0x80. Type and kind are not sent themselves: the receiver derives them from the
    // code.
    testkit::ExpectGoldenTable<InventoryFavoritesMessage>({
        {"type 2 kind 3 is category 4",
         [] { return std::make_unique<InventoryFavoritesMessage>(0x0102, 3, u"ab", 2, 3); },
         "5D 02 01 38 20 61 00 62 00 80", 75,
         [](const InventoryFavoritesMessage& m) {
             EXPECT_EQ(m.GetSlot(), 3);
             EXPECT_EQ(m.GetName(), u"ab");
             EXPECT_EQ(m.GetCategory(), 4);
             EXPECT_EQ(m.GetFavoriteType(), 2);
             EXPECT_EQ(m.GetFavoriteKind(), 3);
         }},
    });
    EXPECT_FALSE(InventoryFavoritesMessage(1, 0, u"", 0, 0).IsValid()) << "built for sending, never valid";

    struct Row {
        int32_t type, kind, code, decodedType, decodedKind;
    };
    // The mapping cannot be fully reversed. For type 2 the kind picks the code: 3 gives 4, 1 gives
    // 5, and 0 and 2 both give 6, which decodes to kind 2. Type 1 loses its kind, so 7 comes back
    // as 0. The unlisted types 4 and -1 become code 0, which decodes to type 5.
    const Row rows[] = {
        {0, 0, 1, 0, 0}, {1, 7, 2, 1, 0}, {3, 0, 3, 3, 0}, {2, 3, 4, 2, 3},  {2, 1, 5, 2, 1},
        {2, 0, 6, 2, 2}, {2, 2, 6, 2, 2}, {4, 0, 0, 5, 0}, {-1, 0, 0, 5, 0},
    };
    for (const Row& row : rows) {
        // Names the failing row by its type and kind, as the checks in the loop are the same for
        // all rows.
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.kind);
        const int32_t code = FavoriteCategoryCode(row.type, row.kind);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(FavoriteCategoryType(code), row.decodedType);
        EXPECT_EQ(FavoriteCategoryKind(code), row.decodedKind);
    }
    // Code 7 still fits the 3-bit field but no row above produces it. It decodes like code 0.
    EXPECT_EQ(FavoriteCategoryType(7), 5);
    EXPECT_EQ(FavoriteCategoryKind(7), 0);
}

TEST(TerminalMessages, FavoritesResponse)
{
    // Action takes four bits and slot three, so -1 and 1 travel as 1111 001 and one padding bit
    // makes 0xF2. The action is read back unsigned, which turns -1 into 15.
    testkit::ExpectGoldenTable<InventoryFavoritesResponseMessage>({
        {"default action -1 reads as 15",
         [] { return std::make_unique<InventoryFavoritesResponseMessage>(0x0102, -1, 1); },
         "60 02 01 F2",
         31,
         [](const InventoryFavoritesResponseMessage& m) {
             EXPECT_EQ(m.GetAction(), 15);
             EXPECT_EQ(m.GetSlot(), 1);
         },
         {"Message type: 96 (PPT_INVENTORYFAVORITESRESPONSE)", " Avatar Guid: 258",
          "\t\t\t Action: 15 (Unknown)", "        Slot: 1 (Incomplete due to enemy items)"}},
        {"load",
         [] { return std::make_unique<InventoryFavoritesResponseMessage>(1, 0, 0); },
         "",
         31,
         nullptr,
         {"\t\t\t Action: 0 (Load)", "        Slot: 0 (None)"}},
    });
    InventoryFavoritesResponseMessage fresh;
    EXPECT_FALSE(fresh.IsValid());
    // An object that has read nothing still holds the -1 itself, so its dump shows -1 where a
    // received message shows 15.
    EXPECT_THAT(testkit::DumpLines(fresh), ::testing::Contains("\t\t\t Action: -1 (Unknown)"));
}

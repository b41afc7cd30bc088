// Golden tables of the inventory and shortcut messages: item moves, the terminal transaction's unaligned
// name, shortcut records with their receive caps, and favourites requests with their name rule and dump.
#include "messages/InventoryMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;

// Each row pairs a factory with the expected bytes, the length in bits, an optional check and some
// dump lines. The lengths are the sum of the fields: the move has a type byte and five 16-bit
// numbers, 8 + 5 * 16 = 88 bits, low byte first.
TEST(InventoryMessages, ItemMoves)
{
    testkit::ExpectGoldenTable<MoveItemMessage>({
        {"to a container slot",
         [] { return std::make_unique<MoveItemMessage>(1, 2, 3, 4, 5); },
         "11 01 00 02 00 03 00 04 00 05 00",
         88,
         nullptr,
         {Field("Item Guid: 1"), Field("Mover Guid: 2"), Field("To Guid: 3"), Field("To SlotIndex: 4"),
          Field("Quantity: 5")}},
    });
    // The slot index takes one byte here, where the move message gives it two: 8 + 16 + 16 + 8 +
    // 16 = 64 bits. In the bytes, the slot is the lone 03 before the quantity 04 00.
    testkit::ExpectGoldenTable<PickupItemMessage>({
        {"from the ground",
         [] { return std::make_unique<PickupItemMessage>(1, 2, 3, 4); },
         "34 01 00 02 00 03 04 00",
         64,
         nullptr,
         {Field("Item Guid: 1"), Field("To Guid: 2"), Field("To SlotIndex: 3"), Field("Quantity: 4")}},
    });
    testkit::ExpectGoldenTable<DropItemMessage>({
        {"drop",
         [] { return std::make_unique<DropItemMessage>(9); },
         "35 09 00",
         24,
         nullptr,
         {Field("Item Guid: 9")}},
    });
    testkit::ExpectGoldenTable<LootItemMessage>({
        {"loot",
         [] { return std::make_unique<LootItemMessage>(1, 2); },
         "6D 01 00 02 00",
         40,
         nullptr,
         {Field("Item Guid: 1"), Field("To Guid: 2")}},
    });
    testkit::ExpectGoldenTable<RequestDestroyMessage>({
        {"destroy",
         [] { return std::make_unique<RequestDestroyMessage>(7); },
         "2B 07 00",
         24,
         nullptr,
         {Field("Object: 7")}},
    });
}

// The fields before the name take 8 + 16 + 3 + 16 = 43 bits, so its length prefix starts in the
// middle of a byte. The prefix ends at bit 51, and 5 padding bits move the characters to bit 56.
// Prefix and padding are separate steps, so swapping them would change the bytes but not the
// length.
TEST(InventoryMessages, ItemTransaction)
{
    testkit::ExpectGoldenTable<ItemTransactionMessage>({
        {"three-letter name: prefix at bit 43, characters from byte 7",
         [] { return std::make_unique<ItemTransactionMessage>(0x0102, 2, 0x0304, "abc", 0x55, 0x0607); },
         "42 02 01 40 80 70 60 61 62 63 55 07 06", 104,
         [](const ItemTransactionMessage& m) {
             // The 3-bit type 010 shifts what follows: slot bytes 04 03 and prefix 83 come out as
             // 40 80 70 60. The prefix is the length 3 with the high bit set.
             EXPECT_EQ(m.GetTransactionType(), 2);
             EXPECT_EQ(m.GetTransactionSlotIndex(), 0x0304);
             EXPECT_EQ(m.GetItemName(), "abc");
             EXPECT_EQ(m.GetTransactionData(), 0x55);
             EXPECT_EQ(m.GetItemGuid(), 0x0607);
         }},
        {"type 9 travels as 1; a 70-character name is cut to 63",
         [] { return std::make_unique<ItemTransactionMessage>(1, 9, 2, std::string(70, 'n'), 3, 4); }, "",
         43 + 5 + 8 + 63 * 8 + 24,
         [](const ItemTransactionMessage& m) {
             // Only three bits travel, and 9 is 1001 in binary, so 001 is left. The row's length
             // has the same parts as above with 63 characters: 43 + 5 + 8 + 504 + 24 = 584 bits.
             EXPECT_EQ(m.GetTransactionType(), 1);
             EXPECT_EQ(m.GetItemName(), std::string(63, 'n'));
         }},
        {"a name ends at a zero character",
         [] { return std::make_unique<ItemTransactionMessage>(1, 2, 3, std::string("ab\0cd", 5), 4, 5); }, "",
         43 + 5 + 8 + 16 + 24, [](const ItemTransactionMessage& m) { EXPECT_EQ(m.GetItemName(), "ab"); }},
    });

    // A peer's 70-character name is read whole and kept to 63; the fields after it stay in step.
    MessageBitStream bytes;
    // The stream is built by hand because the message's own constructor would already cut the
    // name. The writes must follow the wire order of the fields: type, terminal guid, 3-bit
    // transaction type, slot index, name, data, item guid.
    bytes.WriteU8(PPT_ITEMTRANSACTION);
    bytes.WriteGuid(1);
    bytes.WriteBitsMasked(2, 3);
    bytes.WriteU16(3);
    bytes.WriteString(std::string(70, 'p'));
    bytes.WriteU8(4);
    bytes.WriteGuid(5);
    ItemTransactionMessage received;
    ASSERT_TRUE(received.UnpackFrom(bytes.GetData(), bytes.GetByteLength()));
    EXPECT_EQ(received.GetItemName(), std::string(63, 'p'));
    // This is the check that the whole name was consumed. If reading stopped after 63 characters,
    // the seven left over would be taken for the next fields, and the guid would be 0x7070, two
    // letters p, instead of 5.
    EXPECT_EQ(received.GetItemGuid(), 5);

    // Its own header, every line with its own indentation, and the data line under the slot index's label.
    ItemTransactionMessage sent(0x0102, 2, 0x0304, "abc", 0x55, 0x0607);
    std::string text;
    sent.Dump(text);
    EXPECT_EQ(text, "          Message type:   66 (PPT_ITEMTRANSACTION)\n"
                    "                 Length: 13\n"
                    "         Terminal Guid: 258\n"
                    "      Transaction Type: 2\n"
                    "Transaction Slot Index: 772\n"
                    "             Item Name: abc\n"
                    "Transaction Slot Index: 85\n"
                    "         Item Guid: 1543\n");
}

// The fixed part is 8 + 16 + 4 + 1 = 29 bits: type, avatar guid, slot and present bit. Slot 5 with
// a clear bit gives 0101 0, padded to 50. A present shortcut goes on with a 2-bit kind and three
// strings: name, label and text.
TEST(InventoryMessages, CreateShortcut)
{
    testkit::ExpectGoldenTable<CreateShortcutMessage>({
        {"no shortcut: kind -1 ends after the present bit",
         [] { return std::make_unique<CreateShortcutMessage>(Shortcut{}, 5); }, "27 00 00 50", 29,
         [](const CreateShortcutMessage& m) {
             EXPECT_FALSE(m.IsPresent());
             EXPECT_EQ(m.GetShortcut().kind, Shortcut::kNone);
         }},
        {"a shortcut record",
         [] {
             return std::make_unique<CreateShortcutMessage>(Shortcut{4, 2, "hi", "x", ""}, 5);
         },
         "27 00 00 5D 04 68 69 81 78 80",
         80,
         [](const CreateShortcutMessage& m) {
             // Slot 0101, present bit 1, kind 10 and the first bit of the name's prefix 82 make
             // 5D. The prefix's other seven bits and one padding bit make 04, and from there on
             // all strings lie on byte boundaries.
             EXPECT_EQ(m.GetSlot(), 5);
             EXPECT_TRUE(m.IsPresent());
             EXPECT_EQ(m.GetShortcut().kind, 2);
             EXPECT_EQ(m.GetShortcut().name, "hi");
             EXPECT_EQ(m.GetShortcut().label, "x");
             // The record was built with index 4, so the 0 shows that the reader leaves the field
             // at its default.
             EXPECT_EQ(m.GetShortcut().index, 0) << "the index does not travel";
         },
         {"Message type:   39 (PPT_CREATESHORTCUT)"}},
    });

    // From a peer: the label keeps three characters, the name 255, and the text after them stays in step.
    MessageBitStream bytes;
    bytes.WriteU8(PPT_CREATESHORTCUT);
    bytes.WriteGuid(0x0102);
    bytes.WriteBitsMasked(9, 4);
    bytes.WriteFlag(true);
    bytes.WriteBitsMasked(1, 2);
    // The name is longer than the 255 characters kept, so the label and text below come out right
    // only if all 300 are consumed.
    bytes.WriteString(std::string(300, 'n'));
    bytes.WriteString("LABEL");
    bytes.WriteString("text");
    // The receiver starts with another slot, kind and texts, so a field that the read failed to
    // overwrite would show up as old.
    CreateShortcutMessage received(Shortcut{0, 3, "old", "old", "old"}, 1);
    ASSERT_TRUE(received.UnpackFrom(bytes.GetData(), bytes.GetByteLength()));
    EXPECT_EQ(received.GetAvatarGuid(), 0x0102);
    EXPECT_EQ(received.GetSlot(), 9);
    EXPECT_EQ(received.GetShortcut().name, std::string(255, 'n'));
    EXPECT_EQ(received.GetShortcut().label, "LAB");
    EXPECT_EQ(received.GetShortcut().text, "text");

    // A slot cleared by the peer reads as no shortcut, whatever the object held before.
    const std::vector<uint8_t> cleared = testkit::Hex("27 00 00 50");
    // The same object is used again on purpose: it still holds the long name, the label and the
    // text from the read above. With the present bit clear no record follows in the stream, so the
    // reader itself has to reset them.
    ASSERT_TRUE(received.UnpackFrom(cleared.data(), cleared.size()));
    EXPECT_EQ(received.GetShortcut().kind, Shortcut::kNone);
    EXPECT_TRUE(received.GetShortcut().name.empty());
}

// The request is a type byte, a 16-bit guid and two 4-bit numbers, action then slot, so action 2
// and slot 3 share the byte 23. The name follows for a create but not for a delete.
TEST(InventoryMessages, InventoryFavoritesRequest)
{
    // The name is set for either action, so the delete row shows that the name is dropped by the
    // message and not merely missing from the input.
    const auto request = [](int32_t action, std::u16string_view name) {
        auto m = std::make_unique<InventoryFavoritesRequestMessage>();
        m->SetAvatarGuid(0x0102);
        m->SetAction(action);
        m->SetSlot(3);
        m->SetName(name);
        return m;
    };
    testkit::ExpectGoldenTable<InventoryFavoritesRequestMessage>({
        {"delete sends no name", [&] { return request(2, u"kit"); }, "5F 02 01 23", 32,
         [](const InventoryFavoritesRequestMessage& m) {
             EXPECT_EQ(m.GetAction(), InventoryFavoritesRequestMessage::kDelete);
             EXPECT_TRUE(m.GetName().empty());
         }},
        {"create keeps 36 of 40 units", [&] { return request(1, std::u16string(40, u'k')); }, "",
         32 + 8 + 36 * 16,
         [](const InventoryFavoritesRequestMessage& m) { EXPECT_EQ(m.GetName(), std::u16string(36, u'k')); }},
    });

    // A new request already knows its type, but its action is -1, which is neither 1 for create
    // nor 2 for delete, so it is not valid and has no action name.
    InventoryFavoritesRequestMessage fresh;
    EXPECT_EQ(fresh.GetType(), PPT_INVENTORYFAVORITESREQUEST);
    EXPECT_FALSE(fresh.IsValid());
    EXPECT_EQ(fresh.GetAction(), -1);
    EXPECT_STREQ(fresh.GetActionName(), "Unknown");

    // Tabs and own indents; the name has no label and no line end, and stops before U+0100.
    std::string text;
    // The length 15 counts all five units of the name: 4 fixed bytes, 1 prefix byte and 5 * 2
    // bytes of text. Only the printed name stops at U+0100, not the packed one.
    request(1, u"ab\u0100cd")->Dump(text);
    EXPECT_EQ(text, "Message type: 95 (PPT_INVENTORYFAVORITESREQUEST)\n"
                    "      length: 15\n"
                    " Avatar Guid: 258\n"
                    "\t\t\t Action: 1 (Create)\n"
                    "        Slot: 3\n"
                    "        ab");
}

// The inventory and shortcut messages.
#include "messages/InventoryMessages.h"

#include "utils/TextConversion.h"

#include <algorithm>

namespace {

// The text as a zero-terminated buffer of maxChars + 1 bytes holds it: at most maxChars characters, and
// none from a zero character on.
std::string CutName(std::string_view text, size_t maxChars)
{
    // The length limit comes first, so a zero character beyond it has no effect.
    text = text.substr(0, std::min(text.size(), maxChars));
    // Without a zero character find returns npos, and min then keeps the whole text. With one,
    // "ab", zero, "cd" becomes "ab".
    return std::string(text.substr(0, std::min(text.size(), text.find('\0'))));
}

} // namespace

// ---- MoveItemMessage

MoveItemMessage::MoveItemMessage() = default;

// Slot index and quantity are held in 32 bits but travel in 16, so only values that fit 16 bits
// can arrive unchanged.
MoveItemMessage::MoveItemMessage(uint16_t itemGuid, uint16_t moverGuid, uint16_t toGuid, int32_t toSlotIndex,
                                 int32_t quantity)
    : GameMessage(PPT_MOVEITEM), m_itemGuid(itemGuid), m_moverGuid(moverGuid), m_toGuid(toGuid),
      m_toSlotIndex(toSlotIndex), m_quantity(quantity)
{
    SetValid(true);
}

// The fields have no tags or lengths on the wire; their order and widths here must match Unpack
// exactly, or every later field is misread.
void MoveItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_itemGuid);
    m_stream.WriteGuid(m_moverGuid);
    m_stream.WriteGuid(m_toGuid);
    m_stream.WriteSigned(m_toSlotIndex, 16);
    m_stream.WriteSigned(m_quantity, 16);
}

void MoveItemMessage::Unpack()
{
    if (!BeginUnpack(PPT_MOVEITEM))
        return;
    m_itemGuid = m_stream.ReadGuid();
    m_moverGuid = m_stream.ReadGuid();
    m_toGuid = m_stream.ReadGuid();
    // Slot index and quantity are read as unsigned, so after Unpack both lie between 0 and 65535.
    m_toSlotIndex = m_stream.ReadU16();
    m_quantity = m_stream.ReadU16();
}

void MoveItemMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Item Guid: %d", m_itemGuid);
    DumpLine(text, "Mover Guid: %d", m_moverGuid);
    DumpLine(text, "To Guid: %d", m_toGuid);
    DumpLine(text, "To SlotIndex: %d", m_toSlotIndex);
    DumpLine(text, "Quantity: %d", m_quantity);
}

// ---- PickupItemMessage

PickupItemMessage::PickupItemMessage() = default;

PickupItemMessage::PickupItemMessage(uint16_t itemGuid, uint16_t toGuid, int32_t toSlotIndex,
                                     int32_t quantity)
    : GameMessage(PPT_PICKUPITEM), m_itemGuid(itemGuid), m_toGuid(toGuid), m_toSlotIndex(toSlotIndex),
      m_quantity(quantity)
{
    SetValid(true);
}

// Unlike MoveItemMessage, this message names no mover and gives the slot index only 8 bits.
void PickupItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_itemGuid);
    m_stream.WriteGuid(m_toGuid);
    m_stream.WriteSigned(m_toSlotIndex, 8);
    m_stream.WriteSigned(m_quantity, 16);
}

void PickupItemMessage::Unpack()
{
    if (!BeginUnpack(PPT_PICKUPITEM))
        return;
    m_itemGuid = m_stream.ReadGuid();
    m_toGuid = m_stream.ReadGuid();
    // Received slot indexes lie between 0 and 255, quantities between 0 and 65535.
    m_toSlotIndex = m_stream.ReadU8();
    m_quantity = m_stream.ReadU16();
}

void PickupItemMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Item Guid: %d", m_itemGuid);
    DumpLine(text, "To Guid: %d", m_toGuid);
    DumpLine(text, "To SlotIndex: %d", m_toSlotIndex);
    DumpLine(text, "Quantity: %d", m_quantity);
}

// ---- DropItemMessage

DropItemMessage::DropItemMessage() = default;

DropItemMessage::DropItemMessage(uint16_t itemGuid) : GameMessage(PPT_DROPITEM), m_itemGuid(itemGuid)
{
    SetValid(true);
}

// The item guid is the whole content; where the item lands is not part of the message.
void DropItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_itemGuid);
}

void DropItemMessage::Unpack()
{
    if (!BeginUnpack(PPT_DROPITEM))
        return;
    m_itemGuid = m_stream.ReadGuid();
}

void DropItemMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Item Guid: %d", m_itemGuid);
}

// ---- LootItemMessage

LootItemMessage::LootItemMessage() = default;

LootItemMessage::LootItemMessage(uint16_t itemGuid, uint16_t toGuid)
    : GameMessage(PPT_LOOTITEM), m_itemGuid(itemGuid), m_toGuid(toGuid)
{
    SetValid(true);
}

// Names the item and its destination only. There is no slot index or quantity, in contrast to
// PickupItemMessage.
void LootItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_itemGuid);
    m_stream.WriteGuid(m_toGuid);
}

void LootItemMessage::Unpack()
{
    if (!BeginUnpack(PPT_LOOTITEM))
        return;
    m_itemGuid = m_stream.ReadGuid();
    m_toGuid = m_stream.ReadGuid();
}

void LootItemMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Item Guid: %d", m_itemGuid);
    DumpLine(text, "To Guid: %d", m_toGuid);
}

// ---- RequestDestroyMessage

RequestDestroyMessage::RequestDestroyMessage() = default;

RequestDestroyMessage::RequestDestroyMessage(uint16_t object)
    : GameMessage(PPT_REQUESTDESTROY), m_object(object)
{
    SetValid(true);
}

void RequestDestroyMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_object);
}

// A wrong type byte returns before the guid is read, so m_object keeps its earlier value.
void RequestDestroyMessage::Unpack()
{
    if (!BeginUnpack(PPT_REQUESTDESTROY))
        return;
    m_object = m_stream.ReadGuid();
}

void RequestDestroyMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Object: %d", m_object);
}

// ---- ItemTransactionMessage

ItemTransactionMessage::ItemTransactionMessage() = default;

// The name is cut here, before it is stored, so that the packed form, the getter and the dump all
// show the same text.
ItemTransactionMessage::ItemTransactionMessage(uint16_t terminalGuid, int32_t transactionType,
                                               int32_t slotIndex, std::string_view itemName,
                                               int32_t transactionData, uint16_t itemGuid)
    : GameMessage(PPT_ITEMTRANSACTION), m_terminalGuid(terminalGuid), m_transactionType(transactionType),
      m_transactionSlotIndex(slotIndex), m_itemName(CutName(itemName, kMaxItemName)),
      m_transactionData(transactionData), m_itemGuid(itemGuid)
{
    SetValid(true);
}

void ItemTransactionMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_terminalGuid);
    // Three bits leave room for eight transaction types. The fields after it therefore do not
    // start on whole bytes by width alone, and changing this width shifts everything behind it.
    m_stream.WriteSigned(m_transactionType, 3);
    m_stream.WriteSigned(m_transactionSlotIndex, 16);
    m_stream.WriteString(m_itemName);
    m_stream.WriteSigned(m_transactionData, 8);
    m_stream.WriteGuid(m_itemGuid);
}

void ItemTransactionMessage::Unpack()
{
    if (!BeginUnpack(PPT_ITEMTRANSACTION))
        return;
    m_terminalGuid = m_stream.ReadGuid();
    // Read as unsigned, so the type is between 0 and 7 after Unpack.
    m_transactionType = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_transactionSlotIndex = m_stream.ReadU16();
    // Uses the same limit as the constructor, so sent and received names follow one maximum of 63
    // characters.
    m_stream.ReadStringLimited(m_itemName, kMaxItemName);
    m_transactionData = m_stream.ReadU8();
    m_itemGuid = m_stream.ReadGuid();
}

// Builds its own header instead of calling DumpHeader, because the labels here are right-aligned
// to a wider column. PackIfNeeded must still come first for the length to be right.
void ItemTransactionMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "          Message type:   %d (%s)\n                 Length: %d\n", GetType(),
             GetTypeName(), static_cast<int>(GetByteLength()));
    DumpText(text, "         Terminal Guid: %d\n", m_terminalGuid);
    DumpText(text, "      Transaction Type: %d\n", m_transactionType);
    DumpText(text, "Transaction Slot Index: %d\n", m_transactionSlotIndex);
    DumpText(text, "             Item Name: %s\n", m_itemName.c_str());
    // The data line carries the slot index's label, as the log readers know it.
    DumpText(text, "Transaction Slot Index: %d\n", m_transactionData);
    DumpText(text, "         Item Guid: %d\n", m_itemGuid);
}

// ---- CreateShortcutMessage

CreateShortcutMessage::CreateShortcutMessage() = default;

// The avatar guid stays 0 and is sent that way. Presence is derived from the kind once, here, and
// Pack relies on the stored flag rather than on the kind.
CreateShortcutMessage::CreateShortcutMessage(const Shortcut& shortcut, int32_t slot)
    : GameMessage(PPT_CREATESHORTCUT), m_slot(slot), m_shortcut(shortcut),
      m_present(shortcut.kind != Shortcut::kNone)
{
    SetValid(true);
}

void CreateShortcutMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    // The slot has 4 bits and comes back unsigned, as 0 to 15.
    m_stream.WriteSigned(m_slot, 4);
    m_stream.WriteFlag(m_present);
    // A cleared slot ends the message after the flag: the avatar guid and slot say which one, and
    // no kind or strings follow.
    if (!m_present)
        return;
    m_stream.WriteSigned(m_shortcut.kind, 2);
    m_stream.WriteString(m_shortcut.name);
    m_stream.WriteString(m_shortcut.label);
    m_stream.WriteString(m_shortcut.text);
}

void CreateShortcutMessage::Unpack()
{
    if (!BeginUnpack(PPT_CREATESHORTCUT))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_slot = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    // The record is emptied before the flag is read, since the return for an absent shortcut would
    // otherwise leave the kind and strings of an earlier one. The record's index is not touched.
    m_shortcut.kind = Shortcut::kNone;
    m_shortcut.name.clear();
    m_shortcut.label.clear();
    m_shortcut.text.clear();
    m_present = m_stream.ReadFlag();
    if (!m_present)
        return;
    // Two bits give a kind between 0 and 3.
    m_shortcut.kind = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_stream.ReadStringLimited(m_shortcut.name, kMaxString);
    m_stream.ReadStringLimited(m_shortcut.label, kMaxString);
    m_stream.ReadStringLimited(m_shortcut.text, kMaxString);
    // The label is read with the same 255 limit as the other strings and only then shortened to 3
    // characters: "ABCDE" is kept as "ABC".
    if (m_shortcut.label.size() > kMaxLabel)
        m_shortcut.label.resize(kMaxLabel);
}

// ---- InventoryFavoritesRequestMessage

InventoryFavoritesRequestMessage::InventoryFavoritesRequestMessage()
    : GameMessage(PPT_INVENTORYFAVORITESREQUEST)
{
}

// Like the other setters, marks the message changed. Without that, a Dump after an earlier Pack
// would print the new field above the length of the old bytes.
void InventoryFavoritesRequestMessage::SetAvatarGuid(uint16_t guid)
{
    m_avatarGuid = guid;
    MarkChanged();
}

// Takes any number, not just the Action values, but only 4 bits of it travel. The choice also
// decides whether Pack writes the name.
void InventoryFavoritesRequestMessage::SetAction(int32_t action)
{
    m_action = action;
    MarkChanged();
}

void InventoryFavoritesRequestMessage::SetSlot(int32_t slot)
{
    m_slot = slot;
    MarkChanged();
}

void InventoryFavoritesRequestMessage::SetName(std::u16string_view name)
{
    // Clamps the count to the length of the name: 40 code units are cut to 36, while a shorter or
    // empty name is kept whole.
    m_name.assign(name.substr(0, std::min(name.size(), kMaxName)));
    MarkChanged();
}

const char* InventoryFavoritesRequestMessage::GetActionName() const
{
    static const char* const kNames[] = {"Load", "Create", "Delete", "ChangeDefault"};
    // The check covers the initial -1 as well as 4 to 15, which the 4-bit wire field can also
    // deliver.
    if (m_action >= 0 && m_action < 4)
        return kNames[m_action];
    return "Unknown";
}

void InventoryFavoritesRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteSigned(m_action, 4);
    m_stream.WriteSigned(m_slot, 4);
    // The name is last and present only for a Create. The reader has no flag for it and decides by
    // the action, so the action must be written before it.
    if (m_action == kCreate)
        m_stream.WriteWideString(m_name);
}

void InventoryFavoritesRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_INVENTORYFAVORITESREQUEST))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    // Unsigned reads put action and slot between 0 and 15; the initial action of -1 cannot come
    // out of Unpack.
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_slot = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    if (m_action == kCreate)
        m_stream.ReadWideString(m_name);
}

// Prints from the fields, not from the packed bytes. A name set together with a Load is therefore
// shown here, although Pack leaves it out.
void InventoryFavoritesRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    DumpText(text, "\t\t\t Action: %d (%s)\n", m_action, GetActionName());
    DumpLine(text, "Slot: %d", m_slot);
    // A name of 256 or more code units is left out of the dump entirely rather than cut.
    if (m_name.size() < 256) {
        // The name as 8-bit text, up to its first character that has no 8-bit form; no label, no line end.
        std::string narrow;
        WideToNarrow(m_name, narrow);
        DumpText(text, "        %s", narrow.c_str());
    }
}

// The terminal transaction, deployable and inventory favourite messages.
#include "messages/TerminalMessages.h"

#include <utility>

// ---- ItemTransactionResponseMessage

ItemTransactionResponseMessage::ItemTransactionResponseMessage() : GameMessage(PPT_ITEMTRANSACTIONRESPONSE)
{
    // The default constructor marks the message valid too, so an instance made only to be unpacked
    // already starts out valid.
    SetValid(true);
}

ItemTransactionResponseMessage::ItemTransactionResponseMessage(uint16_t terminalGuid, int32_t transactionType,
                                                               bool success, int32_t errorCode)
    : GameMessage(PPT_ITEMTRANSACTIONRESPONSE), m_terminalGuid(terminalGuid),
      m_transactionType(transactionType), m_success(success), m_errorCode(errorCode)
{
    SetValid(true);
}

void ItemTransactionResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_terminalGuid);
    // Pack and Unpack take the width from the same constant, so changing it there keeps both sides
    // in step. The same holds for the error code.
    m_stream.WriteSigned(m_transactionType, kTransactionTypeBits);
    m_stream.WriteFlag(m_success);
    m_stream.WriteSigned(m_errorCode, kErrorCodeBits);
}

void ItemTransactionResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_ITEMTRANSACTIONRESPONSE))
        return;
    m_terminalGuid = m_stream.ReadGuid();
    m_transactionType = static_cast<int32_t>(m_stream.ReadUnsigned(kTransactionTypeBits));
    m_success = m_stream.ReadFlag();
    m_errorCode = static_cast<int32_t>(m_stream.ReadUnsigned(kErrorCodeBits));
}

void ItemTransactionResponseMessage::Dump(std::string& text)
{
    // The length printed next belongs to the packed message, so the packing has to happen before
    // it is asked for.
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      Length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "      Terminal GUID: %d\n", m_terminalGuid);
    DumpText(text, "   Transaction Type: %d\n", m_transactionType);
    DumpText(text, "            Success: %d\n", m_success ? 1 : 0);
    DumpText(text, "         Error Code: %d\n", m_errorCode);
}

// ---- ObjectDeployedMessage

ObjectDeployedMessage::ObjectDeployedMessage() : GameMessage(PPT_OBJECTDEPLOYED), m_deployedObject("null")
{
    SetValid(true);
}

// The parameters do not follow the wire order: the building object is last here and first in Pack,
// and the status comes after the name there.
ObjectDeployedMessage::ObjectDeployedMessage(int32_t status, InternedName deployedObject, int32_t getCount,
                                             int32_t getMaxCount, uint16_t buildingObject)
    : GameMessage(PPT_OBJECTDEPLOYED), m_status(status), m_deployedObject(deployedObject),
      m_getCount(getCount), m_getMaxCount(getMaxCount), m_buildingObject(buildingObject)
{
    SetValid(true);
}

void ObjectDeployedMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_buildingObject);
    m_stream.WriteString(m_deployedObject.Text());
    // The status and both counts take 32 bits and are read back signed, so negative values
    // survive.
    m_stream.WriteSigned(m_status, 32);
    m_stream.WriteSigned(m_getCount, 32);
    m_stream.WriteSigned(m_getMaxCount, 32);
}

void ObjectDeployedMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTDEPLOYED))
        return;
    m_buildingObject = m_stream.ReadGuid();
    // A name longer than the bytes left reads as empty.
    std::string name;
    m_stream.ReadStringLimited(name, kMaxNameChars);
    // The name is handed over as a C string, so it ends at the first null character even if the
    // text read was longer.
    m_deployedObject = InternedName(name.c_str());
    m_status = m_stream.ReadS32();
    m_getCount = m_stream.ReadS32();
    m_getMaxCount = m_stream.ReadS32();
}

void ObjectDeployedMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type:      %d (%s)\n        length:    %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "\t\t\t Status:     %d\n", m_status);
    DumpText(text, "Deployed Object:\t %s\n", m_deployedObject.Text());
    DumpText(text, "Building Object:\t %d\n", m_buildingObject);
    DumpText(text, "Get Count:\t       %d\n", m_getCount);
    DumpText(text, "Get Max Count:\t   %d\n", m_getMaxCount);
}

// ---- ObjectDeployedCountMessage

ObjectDeployedCountMessage::ObjectDeployedCountMessage() : GameMessage(PPT_OBJECTDEPLOYEDCOUNT)
{
    SetValid(true);
}

// The counts are taken by value and moved in, so a caller that is done with its container can move
// it here without copying the entries.
ObjectDeployedCountMessage::ObjectDeployedCountMessage(uint16_t buildingObject, Counts counts)
    : GameMessage(PPT_OBJECTDEPLOYEDCOUNT), m_buildingObject(buildingObject), m_counts(std::move(counts))
{
    SetValid(true);
}

void ObjectDeployedCountMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_buildingObject);
    // The number of entries goes ahead of them because nothing marks the end of the list. Each
    // entry adds 64 bits, so three entries take 32 + 3 * 64 = 224 bits after the building object.
    m_stream.WriteU32(static_cast<uint32_t>(m_counts.size()));
    for (const auto& [key, value] : m_counts) {
        m_stream.WriteSigned(key, 32);
        m_stream.WriteSigned(value, 32);
    }
}

void ObjectDeployedCountMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTDEPLOYEDCOUNT))
        return;
    m_buildingObject = m_stream.ReadGuid();
    // Clearing is required, since emplace does not replace an existing key: an old entry 5 with 1
    // would otherwise win over a received entry 5 with 2.
    m_counts.clear();
    // The count comes from the wire: entries are read one by one until it or the bytes run out.
    const uint32_t count = m_stream.ReadU32();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t key = m_stream.ReadS32();
        const int32_t value = m_stream.ReadS32();
        m_counts.emplace(key, value); // a repeated key keeps its first value
    }
}

void ObjectDeployedCountMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type:      %d (%s)\n        length:    %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "Building Object:\t %d\n", m_buildingObject);
    // This is the number of entries, not the sum of their values: 5 with 2 and 7 with 4 print a
    // total of 2.
    DumpText(text, "Total Objects:   \t %d\n", static_cast<int>(m_counts.size()));
}

// ---- Favourite-category codes

namespace {

// One row of the table that translates a category code into a favourite's type and kind.
struct FavoriteCategory {
    int32_t type;
    int32_t kind;
};

// The row number is the category code, so the order is part of the wire format. Type 2 is the one
// type spread over several codes, with kinds 3, 1 and 2 at codes 4, 5 and 6. Rows 0 and 7 hold
// type 5, which no row from 1 to 6 uses.
const FavoriteCategory kFavoriteCategories[8] = {
    {5, 0}, {0, 0}, {1, 0}, {3, 0}, {2, 3}, {2, 1}, {2, 2}, {5, 0},
};

// Codes outside 0 to 7 share row 0, so -1 and 8 both give type 5 and kind 0, and the table is not
// indexed out of range.
const FavoriteCategory& CategoryRow(int32_t category)
{
    return kFavoriteCategories[category >= 0 && category < 8 ? category : 0];
}

} // namespace

// An exact match on type and kind wins at once. Type 2 with kind 1 passes row 4, remembers it and
// returns 5 at the next row. Type 2 with kind 9 matches no row exactly and ends with 6. Type 5
// gives 0, since rows 0 and 7 are not searched.
int32_t FavoriteCategoryCode(int32_t favoriteType, int32_t favoriteKind)
{
    // The codes from the first to the last with a favourite; the others carry none. A type with kinds takes
    // its last code for a kind the table does not hold.
    constexpr int32_t kNoCategory = 0;
    constexpr int32_t kFirstCategory = 1;
    constexpr int32_t kLastCategory = 6;
    int32_t code = kNoCategory;
    for (int32_t category = kFirstCategory; category <= kLastCategory; ++category) {
        const FavoriteCategory& row = kFavoriteCategories[category];
        if (row.type != favoriteType)
            continue;
        if (row.kind == favoriteKind)
            return category;
        // Remembers the latest row of the right type as the fallback. This also serves types with
        // a single row: type 3 with kind 7 still gives code 3.
        code = category;
    }
    return code;
}

// The way back from a code to its type, to be used together with FavoriteCategoryKind: code 4
// gives type 2 here and kind 3 there.
int32_t FavoriteCategoryType(int32_t category)
{
    return CategoryRow(category).type;
}

int32_t FavoriteCategoryKind(int32_t category)
{
    return CategoryRow(category).kind;
}

// ---- InventoryFavoritesMessage

InventoryFavoritesMessage::InventoryFavoritesMessage() = default;

// Type and kind are folded into a category code and not kept themselves. A kind that the table
// lacks is therefore lost: type 2 with kind 9 is stored as 6, which translates back to kind 2.
InventoryFavoritesMessage::InventoryFavoritesMessage(uint16_t avatarGuid, int32_t slot, std::u16string name,
                                                     int32_t favoriteType, int32_t favoriteKind)
    : GameMessage(PPT_INVENTORYFAVORITESMESSAGE), m_avatarGuid(avatarGuid), m_slot(slot),
      m_name(std::move(name)), m_category(FavoriteCategoryCode(favoriteType, favoriteKind))
{
}

void InventoryFavoritesMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteSigned(m_slot, 4);
    m_stream.WriteWideString(m_name);
    // Three bits hold 0 to 7, exactly the eight rows of the category table.
    m_stream.WriteSigned(m_category, 3);
}

void InventoryFavoritesMessage::Unpack()
{
    if (!BeginUnpack(PPT_INVENTORYFAVORITESMESSAGE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    // Four unsigned bits give slots 0 to 15.
    m_slot = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_stream.ReadWideString(m_name);
    m_category = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

// ---- InventoryFavoritesResponseMessage

InventoryFavoritesResponseMessage::InventoryFavoritesResponseMessage()
    : GameMessage(PPT_INVENTORYFAVORITESRESPONSE)
{
}

// This constructor marks the message valid, which the default one does not do.
InventoryFavoritesResponseMessage::InventoryFavoritesResponseMessage(uint16_t avatarGuid, int32_t action,
                                                                     int32_t slot)
    : GameMessage(PPT_INVENTORYFAVORITESRESPONSE), m_avatarGuid(avatarGuid), m_action(action), m_slot(slot)
{
    SetValid(true);
}

void InventoryFavoritesResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    // The action takes four bits and the slot three, so 0 to 15 and 0 to 7 survive a round trip.
    // The widths in Unpack must match.
    m_stream.WriteSigned(m_action, 4);
    m_stream.WriteSigned(m_slot, 3);
}

void InventoryFavoritesResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_INVENTORYFAVORITESRESPONSE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_slot = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

void InventoryFavoritesResponseMessage::Dump(std::string& text)
{
    // Both tables are indexed by the value received, so their order is fixed: action 3 is "Change
    // Default".
    static const char* const kActions[] = {"Load", "Create", "Delete", "Change Default"};
    static const char* const kSlots[] = {"None", "Incomplete due to enemy items"};
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    // The bound 4 here and the bound 2 for the slot repeat the table lengths, so a new name needs
    // its bound raised as well. The wire can carry larger values than the tables have, and these
    // keep their number: slot 5 prints as "5 (Unknown)".
    const bool knownAction = m_action >= 0 && m_action < 4;
    DumpText(text, "\t\t\t Action: %d (%s)\n", m_action, knownAction ? kActions[m_action] : "Unknown");
    const bool knownSlot = m_slot >= 0 && m_slot < 2;
    DumpText(text, "        Slot: %d (%s)\n", m_slot, knownSlot ? kSlots[m_slot] : "Unknown");
}

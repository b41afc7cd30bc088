// The inventory and shortcut messages: moving, picking up, dropping and looting items, asking for an object
// to be destroyed, terminal transactions, shortcut slots and saved equipment favourites.
#pragma once

#include "messages/GameMessage.h"
#include "messages/Shortcut.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 17: the player moves an item to a container slot.
class MoveItemMessage : public GameMessage {
public:
    MoveItemMessage();
    MoveItemMessage(uint16_t itemGuid, uint16_t moverGuid, uint16_t toGuid, int32_t toSlotIndex,
                    int32_t quantity);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetItemGuid() const { return m_itemGuid; }
    uint16_t GetMoverGuid() const { return m_moverGuid; }
    uint16_t GetToGuid() const { return m_toGuid; }
    int32_t GetToSlotIndex() const { return m_toSlotIndex; }
    int32_t GetQuantity() const { return m_quantity; }

private:
    uint16_t m_itemGuid = 0;
    uint16_t m_moverGuid = 0;
    uint16_t m_toGuid = 0;
    int32_t m_toSlotIndex = 0;
    int32_t m_quantity = 0;
};

// Type 52: the player picks an item up from the ground.
class PickupItemMessage : public GameMessage {
public:
    PickupItemMessage();
    PickupItemMessage(uint16_t itemGuid, uint16_t toGuid, int32_t toSlotIndex, int32_t quantity);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetItemGuid() const { return m_itemGuid; }
    uint16_t GetToGuid() const { return m_toGuid; }
    int32_t GetToSlotIndex() const { return m_toSlotIndex; }
    int32_t GetQuantity() const { return m_quantity; }

private:
    uint16_t m_itemGuid = 0;
    uint16_t m_toGuid = 0;
    int32_t m_toSlotIndex = 0;
    int32_t m_quantity = 0;
};

// Type 53: the player drops an item.
class DropItemMessage : public GameMessage {
public:
    DropItemMessage();
    explicit DropItemMessage(uint16_t itemGuid);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetItemGuid() const { return m_itemGuid; }

private:
    uint16_t m_itemGuid = 0;
};

// Type 109: the player takes an item from a corpse or a container.
class LootItemMessage : public GameMessage {
public:
    LootItemMessage();
    LootItemMessage(uint16_t itemGuid, uint16_t toGuid);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetItemGuid() const { return m_itemGuid; }
    uint16_t GetToGuid() const { return m_toGuid; }

private:
    uint16_t m_itemGuid = 0;
    uint16_t m_toGuid = 0;
};

// Type 43: the player asks for an object of his to be destroyed.
class RequestDestroyMessage : public GameMessage {
public:
    RequestDestroyMessage();
    explicit RequestDestroyMessage(uint16_t object);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetObject() const { return m_object; }

private:
    uint16_t m_object = 0;
};

// Type 66: a purchase or other transaction at a terminal.
class ItemTransactionMessage : public GameMessage {
public:
    // The item name is kept in 64 bytes with its terminating zero.
    static constexpr size_t kMaxItemName = 63;

    ItemTransactionMessage();
    // The name is cut to kMaxItemName characters, and before a zero character.
    ItemTransactionMessage(uint16_t terminalGuid, int32_t transactionType, int32_t slotIndex,
                           std::string_view itemName, int32_t transactionData, uint16_t itemGuid);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetTerminalGuid() const { return m_terminalGuid; }
    int32_t GetTransactionType() const { return m_transactionType; }
    int32_t GetTransactionSlotIndex() const { return m_transactionSlotIndex; }
    const std::string& GetItemName() const { return m_itemName; }
    int32_t GetTransactionData() const { return m_transactionData; }
    uint16_t GetItemGuid() const { return m_itemGuid; }

private:
    uint16_t m_terminalGuid = 0;
    int32_t m_transactionType = 0;
    int32_t m_transactionSlotIndex = 0;
    std::string m_itemName;
    int32_t m_transactionData = 0;
    uint16_t m_itemGuid = 0;
};

// Type 39: sets or clears one of the avatar's shortcut slots.
class CreateShortcutMessage : public GameMessage {
public:
    // Received strings keep at most this many characters; a label keeps kMaxLabel.
    static constexpr size_t kMaxString = 255;
    static constexpr size_t kMaxLabel = 3;

    CreateShortcutMessage();
    // Avatar Guid 0; the record's fields; Present exactly when the record's kind is not Shortcut::kNone.
    CreateShortcutMessage(const Shortcut& shortcut, int32_t slot);

    void Pack() override;
    // Kind reads as Shortcut::kNone and the strings as empty when no shortcut is present.
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    int32_t GetSlot() const { return m_slot; }
    bool IsPresent() const { return m_present; }
    // The shortcut record (its index does not travel).
    const Shortcut& GetShortcut() const { return m_shortcut; }

private:
    uint16_t m_avatarGuid = 0;
    int32_t m_slot = 0;
    Shortcut m_shortcut;
    bool m_present = false;
};

// Type 95: loads, creates, deletes or makes default a saved equipment set.
class InventoryFavoritesRequestMessage : public GameMessage {
public:
    enum Action : int32_t { kLoad = 0, kCreate = 1, kDelete = 2, kChangeDefault = 3 };
    // Names keep at most this many code units.
    static constexpr size_t kMaxName = 36;

    // Avatar Guid 0, Action -1, no name, Slot 0; type 95 but not valid.
    InventoryFavoritesRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAvatarGuid(uint16_t guid);
    void SetAction(int32_t action);
    void SetSlot(int32_t slot);
    // Keeps the first kMaxName code units. The name travels only with a Create.
    void SetName(std::u16string_view name);

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    int32_t GetAction() const { return m_action; }
    int32_t GetSlot() const { return m_slot; }
    const std::u16string& GetName() const { return m_name; }
    // "Load", "Create", "Delete", "ChangeDefault", or "Unknown".
    const char* GetActionName() const;

private:
    uint16_t m_avatarGuid = 0;
    int32_t m_action = -1;
    std::u16string m_name;
    int32_t m_slot = 0;
};

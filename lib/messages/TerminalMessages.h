// The world server's answers about terminals and deployables: transaction responses, deploy results, a
// building's deployed-object counts, and the avatar's inventory favourites.
#pragma once

#include "messages/GameMessage.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <string>

// Type 67: the answer to a terminal transaction. Transaction Type travels in 3 bits, Error Code in 5.
class ItemTransactionResponseMessage : public GameMessage {
public:
    // Bits needed for the 7 transaction types and the 24 error codes.
    static constexpr unsigned kTransactionTypeBits = 3;
    static constexpr unsigned kErrorCodeBits = 5;

    // Type 67 and valid, every field 0.
    ItemTransactionResponseMessage();
    ItemTransactionResponseMessage(uint16_t terminalGuid, int32_t transactionType, bool success,
                                   int32_t errorCode);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetTerminalGuid() const { return m_terminalGuid; }
    int32_t GetTransactionType() const { return m_transactionType; }
    bool GetSuccess() const { return m_success; }
    int32_t GetErrorCode() const { return m_errorCode; }

private:
    uint16_t m_terminalGuid = 0;
    int32_t m_transactionType = 0;
    bool m_success = false;
    int32_t m_errorCode = 0;
};

// Type 134: the result of the player's attempt to deploy an object.
class ObjectDeployedMessage : public GameMessage {
public:
    enum Status : int32_t {
        kDeployed = 0,
        kMaximumReached = 1,
        kInvalid = 2,
        kMineDeployed = 3,
        kMineDeployedToo = 4,
    };
    // The receiver keeps at most this many characters of the name.
    static constexpr size_t kMaxNameChars = 255;

    // Type 134 and valid: Status 2, the name "null", zero counts and building.
    ObjectDeployedMessage();
    ObjectDeployedMessage(int32_t status, InternedName deployedObject, int32_t getCount, int32_t getMaxCount,
                          uint16_t buildingObject);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetStatus() const { return m_status; }
    InternedName GetDeployedObject() const { return m_deployedObject; }
    int32_t GetCount() const { return m_getCount; }
    int32_t GetMaxCount() const { return m_getMaxCount; }
    uint16_t GetBuildingObject() const { return m_buildingObject; }

private:
    int32_t m_status = kInvalid;
    InternedName m_deployedObject;
    int32_t m_getCount = 0;
    int32_t m_getMaxCount = 0;
    uint16_t m_buildingObject = 0;
};

// Type 135: a building's table of deployed-object counts, by key in ascending (signed) order.
class ObjectDeployedCountMessage : public GameMessage {
public:
    using Counts = std::map<int32_t, int32_t>;

    // Type 135 and valid, no building and no counts.
    ObjectDeployedCountMessage();
    ObjectDeployedCountMessage(uint16_t buildingObject, Counts counts);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetBuildingObject() const { return m_buildingObject; }
    const Counts& GetCounts() const { return m_counts; }

private:
    uint16_t m_buildingObject = 0;
    Counts m_counts;
};

// The favourite-category code (0 to 7) that packs a favourite's type (0 to 3, 5 for none) and, for type 2,
// its kind (1 to 3).
int32_t FavoriteCategoryCode(int32_t favoriteType, int32_t favoriteKind);
int32_t FavoriteCategoryType(int32_t category);
int32_t FavoriteCategoryKind(int32_t category);

// Type 93: one slot (0 to 9) of the avatar's inventory favourites.
class InventoryFavoritesMessage : public GameMessage {
public:
    InventoryFavoritesMessage();
    // Type 93, still not valid; Category from the favourite's type and kind.
    InventoryFavoritesMessage(uint16_t avatarGuid, int32_t slot, std::u16string name, int32_t favoriteType,
                              int32_t favoriteKind);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    int32_t GetSlot() const { return m_slot; }
    const std::u16string& GetName() const { return m_name; }
    int32_t GetCategory() const { return m_category; }
    int32_t GetFavoriteType() const { return FavoriteCategoryType(m_category); }
    int32_t GetFavoriteKind() const { return FavoriteCategoryKind(m_category); }

private:
    uint16_t m_avatarGuid = 0;
    int32_t m_slot = 0;
    std::u16string m_name;
    int32_t m_category = 0;
};

// Type 96: the answer to the player's favourites request; Slot 1 means incomplete because of enemy items.
class InventoryFavoritesResponseMessage : public GameMessage {
public:
    // Type 96, not valid, Action -1.
    InventoryFavoritesResponseMessage();
    InventoryFavoritesResponseMessage(uint16_t avatarGuid, int32_t action, int32_t slot);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    int32_t GetAction() const { return m_action; }
    int32_t GetSlot() const { return m_slot; }

private:
    uint16_t m_avatarGuid = 0;
    int32_t m_action = -1;
    int32_t m_slot = 0;
};

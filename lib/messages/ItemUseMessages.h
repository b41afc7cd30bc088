// The item use messages: using an item on a target, stopping the use, reloading, changing the ammunition
// type and cancelling the avatar's current action.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>

// Type 16: an avatar uses an item on a target, with the ray trace that picked the target.
class UseItemMessage : public GameMessage {
public:
    UseItemMessage();
    // The ray positions and the orientation are copied when given and are zero otherwise.
    UseItemMessage(uint16_t userGuid, uint16_t usedItemGuid, uint16_t targetGuid,
                   uint32_t clientTargetClassId, int32_t oldSlotIndex, bool weaponFireUse,
                   const MessageVector* rayStart = nullptr, const MessageVector* rayIntersection = nullptr,
                   const MessageAngles* orientation = nullptr);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetUserGuid() const { return m_userGuid; }
    uint16_t GetUsedItemGuid() const { return m_usedItemGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }
    int32_t GetOldSlotIndex() const { return m_oldSlotIndex; }
    bool GetWeaponFireUse() const { return m_weaponFireUse; }
    const MessageVector& GetRayStart() const { return m_rayStart; }
    const MessageVector& GetRayIntersection() const { return m_rayIntersection; }
    const MessageAngles& GetOrientation() const { return m_orientation; }
    uint32_t GetClientTargetClassId() const { return m_clientTargetClassId; }

private:
    uint16_t m_userGuid = 0;
    uint16_t m_usedItemGuid = 0;
    uint16_t m_targetGuid = 0;
    int32_t m_oldSlotIndex = 0;
    bool m_weaponFireUse = false;
    MessageVector m_rayStart;
    MessageVector m_rayIntersection;
    MessageAngles m_orientation{};
    uint32_t m_clientTargetClassId = 0;
};

// Type 37: an avatar stops using an item.
class UnuseItemMessage : public GameMessage {
public:
    UnuseItemMessage();
    UnuseItemMessage(uint16_t userGuid, uint16_t itemGuid);

    void Pack() override;
    void Unpack() override;

    uint16_t GetUserGuid() const { return m_userGuid; }
    uint16_t GetItemGuid() const { return m_itemGuid; }

private:
    uint16_t m_userGuid = 0;
    uint16_t m_itemGuid = 0;
};

// Type 13: a weapon reloads. The client asks with Quantity 0 and Ammo Slot -1; the server answers with the
// ammunition count after the reload.
class ReloadMessage : public GameMessage {
public:
    ReloadMessage();
    ReloadMessage(uint16_t weaponGuid, int32_t quantity, int32_t ammoSlot);

    void Pack() override;
    void Unpack() override;

    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    int32_t GetQuantity() const { return m_quantity; }
    int32_t GetAmmoSlot() const { return m_ammoSlot; }

private:
    uint16_t m_weaponGuid = 0;
    int32_t m_quantity = 0;
    int32_t m_ammoSlot = 0;
};

// Type 69: a weapon switches its ammunition type.
class ChangeAmmoTypeMessage : public GameMessage {
public:
    ChangeAmmoTypeMessage();
    ChangeAmmoTypeMessage(uint16_t guid, int32_t ammoCount);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetAmmoCount() const { return m_ammoCount; }

private:
    uint16_t m_guid = 0;
    int32_t m_ammoCount = 0;
};

// Type 33: the avatar's current action is cancelled; 4 bits of the action type travel.
class ActionCancelMessage : public GameMessage {
public:
    ActionCancelMessage();
    ActionCancelMessage(int32_t actionType, uint16_t avatarGuid, uint16_t targetGuid);

    void Pack() override;
    void Unpack() override;

    int32_t GetActionType() const { return m_actionType; }
    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }

private:
    int32_t m_actionType = 0;
    uint16_t m_avatarGuid = 0;
    uint16_t m_targetGuid = 0;
};

// The messages on the road of every object the client mirrors: creation, deletion, destruction in play, the
// object an avatar holds, an item's quantity and the avatar the player controls.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>

// Types 23 and 24: creates an object, at top level or as a child in a parent's slot. The object's own
// description stays in the stream after the header fields for the object to read; type 24 carries its
// details as well. Unpack accepts any type byte, never sets valid, and stops exactly after the header, with
// no alignment. The client never packs one.
class ObjectCreateMessage : public GameMessage {
public:
    ObjectCreateMessage();

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetClassCode() const { return m_classCode; }
    // 0 when the object has no parent.
    uint16_t GetParentGuid() const { return m_parentGuid; }
    int32_t GetSlot() const { return m_slot; }
    // True for type 24, whose object data include the details.
    bool IsDetailed() const { return GetType() == PPT_OBJECTCREATEDETAILED; }
    // The stream, its read position on the first bit of the object's own data.
    MessageBitStream& GetObjectStream() { return m_stream; }

private:
    uint16_t m_guid = 0;
    int32_t m_classCode = 0;
    uint16_t m_parentGuid = 0;
    int32_t m_slot = 0;
};

// Type 25: removes an object from the client, letting it fade out first or not.
class ObjectDeleteMessage : public GameMessage {
public:
    ObjectDeleteMessage();
    ObjectDeleteMessage(const MessageObject& object, bool fadeOut);
    ObjectDeleteMessage(uint16_t guid, bool fadeOut);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    bool GetFadeOut() const { return m_fadeOut; }

private:
    uint16_t m_guid = 0;
    bool m_fadeOut = false;
};

// Type 12: an object was destroyed in play and now lies at a place.
class DestroyMessage : public GameMessage {
public:
    DestroyMessage();
    DestroyMessage(uint16_t guid, uint16_t attackerGuid, uint16_t weaponGuid, const MessageVector& position);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    uint16_t GetAttackerGuid() const { return m_attackerGuid; }
    uint16_t GetWeaponGuid() const { return m_weaponGuid; }
    const MessageVector& GetPosition() const { return m_position; }

private:
    uint16_t m_guid = 0;
    uint16_t m_attackerGuid = 0;
    uint16_t m_weaponGuid = 0;
    MessageVector m_position;
};

// Type 49: the avatar's child slot whose object it now holds; -1 for nothing held.
class ObjectHeldMessage : public GameMessage {
public:
    ObjectHeldMessage();
    ObjectHeldMessage(int32_t held, uint16_t guid, bool postEvent);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetHeld() const { return m_held; }
    bool GetPostEvent() const { return m_postEvent; }

private:
    uint16_t m_guid = 0;
    int32_t m_held = 0;
    bool m_postEvent = false;
};

// Type 54: the quantity of an item (ammunition, charges).
class InventoryStateMessage : public GameMessage {
public:
    InventoryStateMessage();
    InventoryStateMessage(uint16_t guid, uint32_t timeStamp, uint16_t parentGuid, int32_t quantity);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    uint32_t GetTimeStamp() const { return m_timeStamp; }
    uint16_t GetParentGuid() const { return m_parentGuid; }
    int32_t GetQuantity() const { return m_quantity; }

private:
    uint16_t m_guid = 0;
    uint32_t m_timeStamp = 0;
    uint16_t m_parentGuid = 0;
    int32_t m_quantity = 0;
};

// Type 48: the avatar that the player controls from now on.
class SetCurrentAvatarMessage : public GameMessage {
public:
    SetCurrentAvatarMessage();
    explicit SetCurrentAvatarMessage(uint16_t guid);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }

private:
    uint16_t m_guid = 0;
};

// The attribute and object action messages: a numbered attribute of an object, a named action on an
// object, an avatar's implant change and an object's cloaking state.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"

#include <cstdint>
#include <string>

// The attribute codes of type 42, by the names its dump prints. The codes without a name are named for what
// the client does with them; code 28 is not used.
enum PlayerAttribute : int32_t {
    PA_HEALTH = 0,
    PA_MAXHEALTH = 1,
    PA_STAMINA = 2,
    PA_MAXSTAMINA = 3,
    PA_ARMOR = 4,
    PA_MAXARMOR = 5,
    PA_RELEASED = 6,
    PA_CAPACITOR = 7,
    PA_CAPACITORSHIELD = 8,
    PA_SHIELDSTRENGTH = 9,
    PA_MOUNTACCESS = 10,
    PA_TRUNKACCESS = 11,
    PA_GRIEFPOINTS = 12,
    PA_EQUIPMENTLOCKTIME = 13,
    PA_DECONSTRUCTING = 14,
    PA_BATTLEEXPERIENCE = 15,
    PA_COMMANDEXPERIENCE = 16,
    PA_ANCHORED = 17,
    PA_CAPTURINGEMPIRE = 18,
    PA_CONTROLLEDVEHICLE = 19,
    PA_ONLYDRIVERCANMOUNT = 20,
    PA_CERTIFICATIONPOINTS = 21,
    PA_CERTIFICATIONADDED = 22,
    PA_CERTIFICATIONREMOVED = 23,
    PA_CERTIFICATIONNEUTRALIZED = 24,
    PA_JAMMED = 25,
    PA_IMPLANT_ACTIVE = 26,
    PA_VAPORIZED = 27,
    PA_SQUADID = 29,
    kAttributeSquadValue = 30,
    PA_BATTLERANK = 31,
    PA_COMMANDRANK = 32,
    kAttributeAvatarValue = 33,
    kAttributeBuildingFlag = 34,
    PA_OUTFITID = 35,
    PA_OUTFITTITLE = 36,
    PA_OUTFITPOINTS = 37,
    PA_OUTFITDECAL = 38,
    PA_DISCONNECTED = 39,
    PA_RESPAWNTIMER = 40,
    PA_RESOURCE_LEVEL = 41,
    PA_BUILDING_GENERATOR_STATE = 42,
    PA_BUILDING_RESOURCE_STATE = 43,
    PA_BUILDING_POWER_STATE = 44,
    PA_REFUELING = 45,
    PA_AUTOREPAIROBJECTINACTIVE = 46,
    PA_AUTOREPAIRDAMAGESTATE = 47,
    PA_UNLOADING = 48,
    PA_SQUAD_SEARCH_ACTIVE = 49,
    PA_BUNS_ARE_BURNING = 50,
    PA_HEALATTEMPT = 51,
    PA_REPAIRATTEMPT = 52,
};

// The attribute codes of type 146.
enum PlayerStringAttribute : int32_t {
    PSA_OUTFITNAME = 0,
};

// Type 42: sets one numbered attribute of an object (health, armour, access rights, ranks and more).
class SetAttributeMessage : public GameMessage {
public:
    static constexpr int32_t kMountAccess = PA_MOUNTACCESS;
    static constexpr int32_t kTrunkAccess = PA_TRUNKACCESS;

    SetAttributeMessage();
    SetAttributeMessage(uint16_t guid, int32_t attribute, int32_t value);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetAttribute() const { return m_attribute; }
    int32_t GetValue() const { return m_value; }

    // "PA_HEALTH" and so on, or null for a value without a name.
    static const char* AttributeName(int32_t attribute);

private:
    int32_t m_attribute = 0;
    int32_t m_value = 0;
    uint16_t m_guid = 0;
};

// Type 85: one of thirteen named actions on an object.
class GenericObjectActionMessage : public GameMessage {
public:
    static constexpr int32_t kActionTypeCount = 13;

    GenericObjectActionMessage();
    // Type 85 and valid only for an action type from 0 to 12; any other leaves the message invalid with
    // type 0 and its fields unset. object may be null (guid 0).
    GenericObjectActionMessage(const MessageObject* object, int32_t actionType);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetObjectGuid() const { return m_objectGuid; }
    int32_t GetActionType() const { return m_actionType; }
    // The action's name, or "INVALID TYPE" outside 0 to 12.
    const char* GetActionTypeName() const;

private:
    uint16_t m_objectGuid = 0;
    int32_t m_actionType = 0;
};

// Type 87: changes one implant slot of an avatar.
class AvatarImplantActionMessage : public GameMessage {
public:
    static constexpr int32_t kSetActive = 3;

    AvatarImplantActionMessage();
    // object may be null (guid 0).
    AvatarImplantActionMessage(const MessageObject* object, int32_t action, int32_t slot, int32_t data);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    int32_t GetAction() const { return m_action; }
    int32_t GetSlot() const { return m_slot; }
    int32_t GetData() const { return m_data; }
    // "Add", "Remove", "SetEnabled", "SetActive", "SetNumSlots", "SetOnProbation", or "Unknown".
    const char* GetActionName() const;

private:
    uint16_t m_avatarGuid = 0;
    int32_t m_action = 0;
    int32_t m_slot = 0;
    int32_t m_data = 0;
};

// Type 80: the cloaking state of a player's avatar, from the server.
class StealthMessage : public GameMessage {
public:
    enum State : int32_t {
        // The avatar gets its cloaking state, when it has none yet.
        kStateReady = 0,
        // It cloaks: fades out.
        kStateCloak = 1,
        // It shows again at full opacity.
        kStateUncloak = 2,
    };

    StealthMessage();
    StealthMessage(uint16_t playerGuid, int32_t state);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetPlayerGuid() const { return m_playerGuid; }
    int32_t GetState() const { return m_state; }

private:
    uint16_t m_playerGuid = 0;
    int32_t m_state = 0;
};

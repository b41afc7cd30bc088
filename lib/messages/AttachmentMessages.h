// The attachment, mounting and object attribute messages: attaching and detaching objects, a carrier's
// cargo mount point, mounting at the end of a building path, a vehicle gone offshore and a text attribute.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>

// Type 40: attaches a child object to a parent at a slot. The slot travels in the form of a string length
// prefix with no alignment after it.
class ObjectAttachMessage : public GameMessage {
public:
    ObjectAttachMessage();
    ObjectAttachMessage(uint16_t parentGuid, uint16_t childGuid, uint16_t attachmentSlot);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetParentGuid() const { return m_parentGuid; }
    uint16_t GetChildGuid() const { return m_childGuid; }
    uint16_t GetAttachmentSlot() const { return m_attachmentSlot; }

private:
    uint16_t m_parentGuid = 0;
    uint16_t m_childGuid = 0;
    uint16_t m_attachmentSlot = 0;
};

// Type 38: detaches a child from its parent and puts it down at a place.
class ObjectDetachMessage : public GameMessage {
public:
    ObjectDetachMessage();
    ObjectDetachMessage(uint16_t parent, uint16_t child, const MessageVector& position,
                        const MessageAngles& orientation);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetParent() const { return m_parent; }
    uint16_t GetChild() const { return m_child; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageAngles& GetOrientation() const { return m_orientation; }

private:
    uint16_t m_parent = 0;
    uint16_t m_child = 0;
    MessageVector m_position;
    MessageAngles m_orientation{};
};

// Type 64: the state of one cargo mount point of a carrier vehicle.
class CargoMountPointStatusMessage : public GameMessage {
public:
    CargoMountPointStatusMessage();
    CargoMountPointStatusMessage(uint16_t vehicleGuid, uint16_t occupantGuid, uint16_t mountingGuid,
                                 uint16_t dismountingGuid, int32_t mountPointId, int32_t mountPointStatus);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    uint16_t GetOccupantGuid() const { return m_occupantGuid; }
    uint16_t GetMountingGuid() const { return m_mountingGuid; }
    uint16_t GetDismountingGuid() const { return m_dismountingGuid; }
    int32_t GetMountPointId() const { return m_mountPointId; }
    int32_t GetMountPointStatus() const { return m_mountPointStatus; }

private:
    uint16_t m_vehicleGuid = 0;
    uint16_t m_occupantGuid = 0;
    uint16_t m_mountingGuid = 0;
    uint16_t m_dismountingGuid = 0;
    int32_t m_mountPointId = 0;
    int32_t m_mountPointStatus = 0;
};

// Type 89: an avatar that walked a building path to an object mounts it.
class DelayedPathMountMessage : public GameMessage {
public:
    DelayedPathMountMessage();
    DelayedPathMountMessage(uint16_t avatarGuid, uint16_t targetGuid, int32_t pathIndex, bool flag);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetTargetGuid() const { return m_targetGuid; }
    int32_t GetPathIndex() const { return m_pathIndex; }
    bool GetFlag() const { return m_flag; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_targetGuid = 0;
    int32_t m_pathIndex = 0;
    bool m_flag = false;
};

// Type 133: a vehicle's state with respect to deep water; 0 is normal.
class OffshoreVehicleMessage : public GameMessage {
public:
    OffshoreVehicleMessage();
    OffshoreVehicleMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t state);

    void Pack() override;
    void Unpack() override;

    uint16_t GetAvatarGuid() const { return m_avatarGuid; }
    uint16_t GetVehicleGuid() const { return m_vehicleGuid; }
    int32_t GetState() const { return m_state; }

private:
    uint16_t m_avatarGuid = 0;
    uint16_t m_vehicleGuid = 0;
    int32_t m_state = 0;
};

// Type 146: sets a text attribute of an object; attribute 0 is an avatar's outfit name.
class SetStringAttributeMessage : public GameMessage {
public:
    static constexpr int32_t kOutfitName = 0;

    SetStringAttributeMessage();
    SetStringAttributeMessage(uint16_t guid, int32_t attribute, std::u16string_view value);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetAttribute() const { return m_attribute; }
    const std::u16string& GetValue() const { return m_value; }

private:
    int32_t m_attribute = 0;
    std::u16string m_value;
    uint16_t m_guid = 0;
};
